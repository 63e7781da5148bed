/*
 * Joins the name index to the buddy list: players are looked up without the list's mutex, and a
 * hit goes through RecordBuddySeen, which decides whether an event is raised.
 */
#include "buddies/MatchBuddies.h"

#include "buddies/BuddyList.h"
#include "core/EngineEvents.h"
#include "protocol/ColorCodes.h"
#include "protocol/QueryReceivers.h"

namespace {

void ReportFound(int id, const char* nickname)
{
    char text[100];
    RemoveColorCodes(nickname, text, sizeof text);
    ReportEngineEvent([&](EngineEvents& events) { events.BuddySeen(id, text); });
}

void OnPlayersReceived(PLAYER_INFO* players, SERVER_INFO* server)
{
    MatchBuddies(players, server);
}

} // namespace

int MatchBuddies(PLAYER_INFO* players, SERVER_INFO* server)
{
    // Holding the pointer keeps one index and its generation for the whole loop, even if the list
    // changes meanwhile.
    const std::shared_ptr<const BUDDY_MATCH_STATE> state = CurrentBuddyMatchState();
    if (!state || !server)
        return 0;
    for (const PLAYER_INFO* player = players; player; player = player->pNext) {
        const int id = state->index.Match(player->szName);
        if (id < 0)
            continue;
        if (RecordBuddySeen(state->generation, id, *server)) {
            if (const std::optional<BUDDY_INFO> buddy = BuddyById(id))
                ReportFound(id, buddy->szName);
        }
        // Also reached when the sighting was already reported or turned down.
        return 1;
    }
    return 0;
}

void ConnectBuddyMatcher()
{
    SetPlayersReceiver(OnPlayersReceived);
}
