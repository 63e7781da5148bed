#pragma once
// The server whose details are shown (player list, rules, map preview) and
// the refresh that makes a server the shown one.
#include "protocol/QueryReceivers.h"
#include "core/ServerInfo.h"

#include <cstdint>

// The view fillers RefreshServerDetails hands to every query as its player
// and rule receivers. Set by the main window at creation; empty by default.
void SetServerDetailsReceivers(PlayerListReceiver players, RuleListReceiver rules);

// Makes `record` the current server and queries it at once, in place: games 1
// and 3 with the idTech 4 query, other games 0..8 with the Quake III-family
// query, both with the view fillers as receivers, waiting at most `timeoutMs`
// milliseconds (the caller's copy of the socket time-out) for the answer. Before the query it keeps
// copies of the record's address, map and port, and a whole copy of the
// collection record at record->nIndex (logged at level 40 and left as it was
// when the index is out of range). The view fillers are called with null
// (empty lists) before the query, so a server that sends no players, or no
// reply, leaves empty views. For a game outside 0..8 nothing is copied from
// the collection and nothing is queried.
//
// A null record only clears the current server. Returns `record`, which
// stays the caller's: callers that want the answer kept write it back.
// Blocks for the length of the query; may run on any thread. Once a later
// call has begun, this call's lists no longer reach the view fillers (an
// answer for a server no longer selected is dropped). The fillers run under
// this module's lock: they must not call back into it.
SERVER_INFO* RefreshServerDetails(int game, SERVER_INFO* record, int timeoutMs);

// A place in line for a refresh that runs later on another thread, taken
// when the user selects: refreshes run in the order of their tickets, and one
// whose ticket is older than a refresh already begun does nothing at all and
// returns null.
uint64_t NextDetailsTicket();
SERVER_INFO* RefreshServerDetails(int game, SERVER_INFO* record, int timeoutMs, uint64_t ticket);

// Clears the current server (RefreshServerDetails with a null record).
void ForgetCurrentServer();

// The current server as it stood at the end of its refresh (before the query
// while it is still running). False when there is none. The copy is ours,
// independent of the caller's record; its list heads are null.
bool GetCurrentServer(SERVER_INFO& out);

// The address, map and port of the last record made current (the map preview).
struct CURRENT_SERVER_TEXTS {
    char szAddress[80];
    char szMapName[40];
    int32_t nPort;
};
CURRENT_SERVER_TEXTS GetCurrentServerTexts();

// The last whole copy of the collection record of the current server (the
// player-list commands); all zero before the first. Its list heads are null.
SERVER_INFO GetCurrentServerRecord();
