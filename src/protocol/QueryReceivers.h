#pragma once
// Receivers the status queries call. Each family (Quake III and idTech 4)
// has its own three, registered once at start-up before any query runs; they
// are called on the querying thread (scan workers and the UI thread alike),
// so they must tolerate concurrent calls.
#include "core/ServerInfo.h"

#include <cstdint>
#include <functional>

// A query finished with the server at this nIndex (the list row is redrawn).
using ServerUpdatedFn = void (*)(int32_t nIndex);
// A reply was parsed; the list may be empty (the buddy matcher).
using PlayersReceivedFn = void (*)(PLAYER_INFO* players, SERVER_INFO* server);
// A master merge added a record to game `game`.
using ServerAddedFn = void (*)(int game, SERVER_INFO* server);

struct QueryReceivers {
    ServerUpdatedFn onServerUpdated = nullptr;
    PlayersReceivedFn onPlayersReceived = nullptr;
    ServerAddedFn onServerAdded = nullptr;
};

// Per-call receivers of one query (the detail views). The lists belong to the
// query: a receiver that keeps data copies it (CopyPlayer).
using PlayerListReceiver = std::function<void(PLAYER_INFO* players)>;
using RuleListReceiver = std::function<void(SERVER_RULES* rules)>;

// Any of the three may be null. Registering again replaces all three.
void Q3_SetReceivers(ServerUpdatedFn onServerUpdated, PlayersReceivedFn onPlayersReceived,
                     ServerAddedFn onServerAdded);
void Q4_SetReceivers(ServerUpdatedFn onServerUpdated, PlayersReceivedFn onPlayersReceived,
                     ServerAddedFn onServerAdded);

// One receiver of both families, the others left as they are: the visible list
// and the buddy matcher each connect their own, in either order.
void SetPlayersReceiver(PlayersReceivedFn onPlayersReceived);
void SetServerAddedReceiver(ServerAddedFn onServerAdded);

// The registered receivers of each family.
QueryReceivers Q3_Receivers();
QueryReceivers Q4_Receivers();
