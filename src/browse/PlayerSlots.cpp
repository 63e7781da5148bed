/*
 * Brings the two ways of reporting slots to one form, which the "Hide full" test then builds on.
 */
#include "browse/PlayerSlots.h"

#include "core/GameTable.h"

#include <algorithm>

PLAYER_SLOTS PlayerSlotsOf(const SERVER_INFO& record)
{
    PLAYER_SLOTS slots;
    slots.privateSlots = std::max<int32_t>(0, record.cPrivateClients);
    const int32_t reported = std::max<int32_t>(0, record.nMaxPlayers);
    const bool idTech4 = record.cGameIndex == GAME_ETQW || record.cGameIndex == GAME_Q4;
    if (idTech4) {
        // With 16 reported and 4 private, this branch gives 12 public of 16, the other 16 public
        // of 20. The maximum keeps publicSlots from going negative when more private slots than
        // slots are reported.
        slots.allSlots = std::max(reported, slots.privateSlots);
        slots.publicSlots = slots.allSlots - slots.privateSlots;
    } else {
        slots.publicSlots = reported;
        slots.allSlots = reported + slots.privateSlots;
    }
    slots.players = record.nPlayers;
    if (slots.allSlots > 0)
        slots.players = std::min(slots.players, slots.allSlots);
    return slots;
}

bool NoPublicSlotFree(const SERVER_INFO& record)
{
    const PLAYER_SLOTS slots = PlayerSlotsOf(record);
    // With 4 private and 12 public slots, 14 players fill only 10 public ones for sure, so the
    // server is not full; 16 players make it full.
    const int32_t surelyPublic = std::max(0, record.nPlayers - slots.privateSlots);
    return surelyPublic >= slots.publicSlots;
}
