// Parsing one ET Quake Wars info reply of a busy server (24 players, 50 rules)
// and filling its record: what every scan worker does per answered server.
#include "protocol/PlayerRuleLists.h"
#include "protocol/Q4Query.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds an infoResponse packet byte by byte and times its parsing into rules, players and a
// server record. The order within a pass is fixed: Q4_ParseInfo returns where the players begin,
// Q4_ParsePlayers starts there and gives the count, and Q4_ApplyInfo needs both the rules and that
// count. Both lists are freed in every pass, so that cost is timed too. Strings go in with a
// closing zero, even empty ones.
void AppendText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<uint8_t> TypicalQuakeWarsReply()
{
    std::vector<uint8_t> reply = {0xFF, 0xFF};
    AppendText(reply, "infoResponse");
    // Two 0xFF bytes and the 13 of infoResponse with its zero make 15, so this adds 16 zero bytes
    // and the first key starts at offset 31.
    reply.resize(31, 0); // challenge, protocol and the rest of the header

    const std::vector<std::pair<std::string, std::string>> known = {
        {"si_name", "^1Valtorin ^7Public ^3#2 | stopwatch | EU"},
        {"si_version", "ETQW 1.5.12642.33243 linux-x86 Jul  8 2008 11:40:05"},
        {"si_map", "maps/valley.entities"},
        {"si_rules", "sdGameRulesStopWatch"},
        {"gamename", "baseETQW-1"},
        {"si_pure", "1"},
        {"net_serverPunkbusterEnabled", "1"},
        {"si_needPass", "0"},
        {"si_privateClients", "2"},
        {"si_maxPlayers", "24"},
    };
    for (const auto& [key, value] : known) {
        AppendText(reply, key);
        AppendText(reply, value);
    }
    for (int i = static_cast<int>(known.size()); i < 50; ++i) {
        AppendText(reply, "si_setting" + std::to_string(i));
        AppendText(reply, std::to_string(i * 37 % 1000));
    }
    // An empty key and an empty value, each a lone zero byte, end the rules.
    reply.push_back(0);
    reply.push_back(0);

    for (uint8_t client = 0; client < 24; ++client) {
        const uint16_t ping = static_cast<uint16_t>(30 + client * 7);
        reply.push_back(client);
        // The ping goes low byte first. Client 23 has the highest, 30 + 23 * 7 = 191, so the high
        // byte is 0 throughout.
        reply.push_back(static_cast<uint8_t>(ping & 0xFF));
        reply.push_back(static_cast<uint8_t>(ping >> 8));
        reply.push_back(0); // clan tag before the name
        AppendText(reply, "^" + std::to_string(client % 10) + "Player_" + std::to_string(client));
        // Clients 0, 3, 6 and so on have no clan; the empty text still takes its zero byte, which
        // keeps the bot flag in its place.
        AppendText(reply, client % 3 ? "[VLT]" : "");
        reply.push_back(client >= 20 ? 1 : 0); // four bots
    }
    // 32 stands where the next client number would and ends the list; the clients above use 0 to
    // 23.
    reply.push_back(32);
    reply.insert(reply.end(), {0, 0, 0, 0, 1});
    return reply;
}

void BM_ParseQuakeWarsReply(benchmark::State& state)
{
    const std::vector<uint8_t> reply = TypicalQuakeWarsReply();
    SERVER_INFO record;
    std::memset(&record, 0, sizeof(record));
    record.cGameIndex = 1;
    for (auto _ : state) {
        SERVER_RULES* rules = nullptr;
        const uint8_t* players =
            Q4_ParseInfo(rules, reply.data(), reply.size(), Idtech4Form::QuakeWars);
        int32_t count = 0;
        PLAYER_INFO* list = Q4_ParsePlayers(record, players, reply.data() + reply.size(), count,
                                            Idtech4Form::QuakeWars);
        Q4_ApplyInfo(record, rules, count);
        benchmark::DoNotOptimize(record.nPlayers);
        FreePlayerList(list);
        FreeRuleList(rules);
    }
    if (record.nPlayers != 24 || record.cBots != 4)
        state.SkipWithError("the reply did not parse as built");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_ParseQuakeWarsReply);

} // namespace

BENCHMARK_MAIN();
