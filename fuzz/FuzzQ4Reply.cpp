// An idTech 4 info reply in either form (the first byte picks Quake 4 or
// ET Quake Wars), read as a scan reads it and shown as the views show it.
#include "FuzzSupport.h"
#include "ViewChecks.h"

#include "core/GameTable.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/Q4Query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsePrivateRoot();
    if (size < 1)
        return 0;
    const int game = (data[0] & 1) ? GAME_ETQW : GAME_Q4;
    const Idtech4Form form = Idtech4FormForGame(game);
    SERVER_INFO record = ReadiedRecord(game);
    const uint8_t* reply = data + 1;
    const uint8_t* end = data + size;

    SERVER_RULES* rules = nullptr;
    PLAYER_INFO* players = nullptr;
    int32_t count = 0;
    const uint8_t* playerStart = Q4_ParseInfo(rules, reply, size - 1, form);
    if (playerStart) {
        FUZZ_REQUIRE(playerStart >= reply && playerStart <= end,
                     "Q4_ParseInfo pointed outside the reply");
        players = Q4_ParsePlayers(record, playerStart, end, count, form);
        Q4_ApplyInfo(record, rules, count);
        ShowInViews(record, players, rules, SortPickOf(data, size));
    }
    FreeRuleList(rules);
    FreePlayerList(players);
    return 0;
}
