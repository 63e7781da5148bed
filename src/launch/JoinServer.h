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

// Joins the record stored under `serverKey` in the collection of game
// `gameIndex`, with the game of the record's own cGameIndex. False, and
// nothing joined, when the key names no record there.
bool JoinBuddyServer(int8_t gameIndex, int32_t serverKey);
