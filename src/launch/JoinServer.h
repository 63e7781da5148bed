#pragma once
// Joining a server: refresh its details, ask for its private password, count
// the join, start the companion program, start the game, hide to the tray and
// tell the IRC client. Runs on the user-interface thread.
#include "core/GameTable.h"
#include "core/ServerInfo.h"

#include <cstdint>

// Joins the server of `record` (a copy of the caller's) with `game`'s
// executable. The copy's list heads are ignored: the refresh makes its own.
// Cancel at the password prompt calls the join off: nothing starts, nothing
// is stored. A record with an nIndex other than 999999 is stored back into
// the collection of its cGameIndex with the new password, and with one more
// join only when the game started.
void JoinServer(SERVER_INFO record, const GAME_INFO& game);

// The two halves of JoinServer, for a caller that waits for the refresh off
// the user-interface thread. RefreshForJoin blocks for the query (any
// thread; `timeoutMs` is the caller's copy of the socket time-out) and
// leaves the record without lists; FinishJoin asks for the password and
// starts the game (user-interface thread).
void RefreshForJoin(SERVER_INFO& record, const GAME_INFO& game, int timeoutMs);
void FinishJoin(SERVER_INFO record, const GAME_INFO& game);

// Joins the record stored under `serverKey` in the collection of game
// `gameIndex`, with the game of the record's own cGameIndex. False, and
// nothing joined, when the key names no record there.
bool JoinBuddyServer(int8_t gameIndex, int32_t serverKey);
