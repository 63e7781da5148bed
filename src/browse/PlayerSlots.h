#pragma once
// What a reply tells about a server's slots, read the same way by the
// players column and the "Hide full" filter.
#include "core/ServerInfo.h"

#include <cstdint>

struct PLAYER_SLOTS {
    int32_t players;      // as listed, never above allSlots when the slots are known
    int32_t allSlots;     // public and private together
    int32_t privateSlots; // reserved for holders of the private password
    int32_t publicSlots;  // open to everyone
};

// Quake III-family servers report public slots in nMaxPlayers ("sv_maxclients"
// minus "sv_privateClients"); idTech 4 servers report all slots there
// ("si_maxPlayers", of which "si_privatePlayers" are private). A count above
// all slots cannot be true, so the shown count stops there.
PLAYER_SLOTS PlayerSlotsOf(const SERVER_INFO& record);

// "Hide full": true when no public slot is free as far as the reply shows.
// The reply lists players but not which slot each one holds, so only the
// players beyond the private slots are known to sit in public ones; the
// public slots count as taken once those fill them. A server where a player
// without the private password may still get in is not full.
bool NoPublicSlotFree(const SERVER_INFO& record);
