// Parsing a typical Enemy Territory status reply (60 rules, 20 players) into
// its lists and record fields, as every answered scan query does.
#include "core/GameTable.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/Q3Query.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds one status reply in memory and times how long the parser takes to turn it into rule and
// player lists and to fill a server record from the rules. The reply is built once, outside the
// timed loop. Each pass parses it afresh into new lists, applies the rules to the one shared
// record and frees both lists; what the last pass left in the record is checked afterwards.
std::string TypicalEnemyTerritoryReply()
{
    // The length is given outright: four 0xFF bytes and 15 for the text with its line feed,
    // without the literal's closing zero.
    std::string reply("\xFF\xFF\xFF\xFFstatusResponse\n", 19);
    const char* const known[][2] = {
        {"sv_hostname", "^1[^7CLAN^1] ^7Public ^4Objective ^7#1"},
        {"mapname", "supply"},
        {"gamename", "etpro"},
        {"version", "ET 2.60b linux-i386 May  8 2006"},
        {"sv_maxclients", "32"},
        {"sv_privateClients", "2"},
        {"g_gametype", "2"},
        {"sv_punkbuster", "1"},
        {"g_needpass", "0"},
        {"sv_pure", "1"},
        {"omnibot_enable", "1"},
        {"P", "-11-2-1-2-12-2112-12-212-1-2------"},
    };
    int rules = 0;
    for (const auto& pair : known) {
        reply += std::string("\\") + pair[0] + "\\" + pair[1];
        ++rules;
    }
    // Numbering goes on from the 12 rules above, so this adds 48, from g_setting12 with value 444
    // to g_setting59 with 2183.
    for (char buffer[64]; rules < 60; ++rules) {
        std::snprintf(buffer, sizeof(buffer), "\\g_setting%02d\\%d", rules, rules * 37);
        reply += buffer;
    }
    reply += "\n";
    for (int i = 0; i < 20; ++i) {
        char line[96];
        std::snprintf(line, sizeof(line), "%d %d \"^%d Player ^7number %02d\"\n", i * 7, 20 + i * 3, i % 10, i);
        reply += line;
    }
    return reply;
}

void BM_ParseTypicalEtReply(benchmark::State& state)
{
    const std::string reply = TypicalEnemyTerritoryReply();
    SERVER_INFO record;
    std::memset(&record, 0, sizeof(record));
    record.cGameIndex = GAME_ET;
    for (auto _ : state) {
        Q3_REPLY parsed;
        Q3_ParseReply(record, reply.data(), static_cast<int32_t>(reply.size()), parsed);
        Q3_ApplyRules(record, parsed.rules, parsed.count);
        benchmark::DoNotOptimize(record.nPlayers);
        FreeRuleList(parsed.rules);
        FreePlayerList(parsed.players);
    }
    // 30 is sv_maxclients 32 less the 2 of sv_privateClients.
    if (record.nPlayers != 20 || record.nMaxPlayers != 30)
        state.SkipWithError("the reply did not parse as expected");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_ParseTypicalEtReply);

} // namespace

BENCHMARK_MAIN();
