// One server queried with the engine's query of its family.
#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/HostResolve.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/Q3Query.h"
#include "protocol/Q4Query.h"
#include "storage/Settings.h"
#include "tools/query/Commands.h"
#include "tools/query/ExitCodes.h"
#include "tools/query/HeadlessEngine.h"
#include "tools/query/ServerReport.h"

#include <cstdio>
#include <string>

// Queries one server in a fixed order: the record gets its address and "nothing known yet" marks,
// the query of the game's family fills it, and what it holds at the end decides the output and
// exit code. Messages go to stderr, so stdout carries nothing but the report.
int RunSingleServer(const QueryOptions& options)
{
    StartEngine();
    const std::optional<ServerTarget> target = ReadServerTarget(options);
    if (!target)
        return EXIT_BAD_ARGUMENTS;
    const int game = target->game;
    // Points into target's string, so target has to stay alive and unchanged for as long as host
    // is used.
    const char* host = target->host.c_str();
    const int32_t port = target->port;

    ServerReport report;
    SERVER_INFO& record = report.record;
    CopyText(record.szAddress, host);
    record.nPort = port;
    record.nIndex = SERVER_INDEX_NONE;
    record.cGameIndex = static_cast<int8_t>(game);
    record.dwPing = PING_NO_ANSWER;
    record.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
    record.dwIP = ResolveHost(host, std::to_string(port).c_str());

    const int timeoutMs = CurrentSocketTimeoutMs(); // the settings file's
    auto players = [&](PLAYER_INFO* list) { CollectPlayers(report, list); };
    auto rules = [&](SERVER_RULES* list) { CollectRules(report, list); };
    int result;
    // These two games share one query and are told apart by the form passed last; every other game
    // value takes the Q3 path.
    if (game == GAME_ETQW || game == GAME_Q4) {
        result = Q4_QueryServer(&record, timeoutMs, players, rules, Idtech4FormForGame(game));
    } else {
        result = Q3_QueryServer(&record, timeoutMs, players, rules);
    }
    // Lists the query left attached are released before the record is printed.
    FreePlayerList(record.pPlayers);
    FreeRuleList(record.pServerRules);

    // A negative result counts as unreachable only while cFailures is still zero, and then not
    // even JSON is printed. With failures recorded, the bAnswered check below decides.
    if (result < 0 && !record.cFailures) {
        std::fprintf(stderr, "valtorin-query: cannot reach %s:%d\n", host, port);
        return EXIT_NO_ANSWER;
    }
    const bool json = options.json;
    if (!record.bAnswered) {
        std::fprintf(stderr, "valtorin-query: no answer from %s:%d\n", host, port);
        if (json)
            std::fputs(FormatReportJson(report).c_str(), stdout);
        return EXIT_NO_ANSWER;
    }
    std::fputs(json ? FormatReportJson(report).c_str() : FormatReportText(report).c_str(), stdout);
    return EXIT_ANSWERED;
}
