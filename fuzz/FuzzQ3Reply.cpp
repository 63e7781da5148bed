// A Quake III-family status or info reply, read as a scan reads it and shown
// as the views show it. The first byte picks the game.
#include "FuzzSupport.h"
#include "ViewChecks.h"

#include "core/GameTable.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/Q3Query.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int kGames[] = {GAME_ET, GAME_Q3, GAME_RTCW, GAME_COD,
                                 GAME_COD2, GAME_WARSOW, GAME_COD4};
    UsePrivateRoot();
    if (size < 1 || size > INT_MAX)
        return 0;
    SERVER_INFO record = ReadiedRecord(kGames[data[0] % std::size(kGames)]);
    const char* reply = reinterpret_cast<const char*>(data + 1);
    Q3_REPLY parsed;
    if (Q3_ParseReply(record, reply, static_cast<int32_t>(size - 1), parsed)) {
        Q3_ApplyRules(record, parsed.rules, parsed.count);
        Q3_ApplyPlayers(record, parsed.players);
        ShowInViews(record, parsed.players, parsed.rules, SortPickOf(data, size));
    }
    FreeRuleList(parsed.rules);
    FreePlayerList(parsed.players);
    return 0;
}
