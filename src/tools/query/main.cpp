// valtorin-query: the headless front end of the engine, for scripts,
// administrators and benchmarks.
#include "core/CountryLookup.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/HostPort.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "core/Version.h"
#include "protocol/HostResolve.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/Q3Query.h"
#include "protocol/Q4Query.h"
#include "storage/Settings.h"
#include "tools/query/ServerReport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_ANSWERED = 0;
constexpr int EXIT_NO_ANSWER = 1;
constexpr int EXIT_BAD_ARGUMENTS = 2;

void PrintUsage()
{
    std::printf(
        "valtorin-query %s: the server browser's engine without its window\n\n"
        "usage: valtorin-query --game GAME [--json] HOST[:PORT]\n"
        "       valtorin-query --games | --version | --help\n\n"
        "  --game GAME  et, etqw, q3, q4, rtcw, cod, cod2, warsow or cod4\n"
        "  --json       print one JSON object instead of text\n"
        "  --games      list the nine games as set in config.xml\n\n"
        "Without a port the game's default port is used. The socket time-out comes\n"
        "from config.xml. Exit code: 0 when the server answered, 1 when it did not,\n"
        "2 for bad arguments.\n",
        VLTR_VERSION);
}

// The engine's own set-up, without the window: folders, the log (appended to,
// never restarted, so a running program's log is kept), countries, settings.
void StartEngine()
{
    InitFolders();
    SetLogFolder(g_szUserDataFolder);
    InitCountryLookup();
    LoadSettings();
}

int GameByProtocolName(const char* name)
{
    for (int g = 0; g < MAX_GAMES; ++g) {
        if (std::strcmp(GameTable[g].ProtcolName, name) == 0)
            return g;
    }
    return -1;
}

int ListGames()
{
    StartEngine();
    for (const GAME_INFO& game : GameTable) {
        std::printf("%d\t%-6s\t%-32s\tport %d\tmaster %s:%d\t%s\n", game.gametype,
                    game.ProtcolName, game.GameName, game.DefaultPort, game.MasterServer,
                    game.MasterServerPort, game.Active ? "active" : "inactive");
    }
    return 0;
}

// Queries one server with the engine's query of its family.
int QueryOne(const char* gameName, std::string target, bool json)
{
    StartEngine();
    int game = GameByProtocolName(gameName);
    if (game < 0) {
        std::fprintf(stderr, "valtorin-query: unknown game '%s' (try --help)\n", gameName);
        return EXIT_BAD_ARGUMENTS;
    }
    int32_t port = 0;
    const char* host = ParseHostPort(target.data(), &port);
    if (!host || !*host || port < 0 || port > 65535) {
        std::fprintf(stderr, "valtorin-query: '%s' is not HOST[:PORT]\n", target.c_str());
        return EXIT_BAD_ARGUMENTS;
    }
    if (port == 0)
        port = GameTable[game].DefaultPort;

    ServerReport report;
    SERVER_INFO& record = report.record;
    CopyText(record.szAddress, host);
    record.nPort = port;
    record.nIndex = SERVER_INDEX_NONE;
    record.cGameIndex = static_cast<int8_t>(game);
    record.dwPing = PING_NO_ANSWER;
    record.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
    record.dwIP = ResolveHost(host, std::to_string(port).c_str());

    auto players = [&](PLAYER_INFO* list) { CollectPlayers(report, list); };
    auto rules = [&](SERVER_RULES* list) { CollectRules(report, list); };
    int result;
    if (game == GAME_ETQW || game == GAME_Q4) {
        result = Q4_QueryServer(&record, players, rules, Idtech4FormForGame(game));
    } else {
        result = Q3_QueryServer(&record, players, rules);
    }
    // Lists the query left attached are released before the record is printed.
    FreePlayerList(record.pPlayers);
    FreeRuleList(record.pServerRules);

    if (result < 0 && !record.cFailures) {
        std::fprintf(stderr, "valtorin-query: cannot reach %s:%d\n", host, port);
        return EXIT_NO_ANSWER;
    }
    if (!record.bAnswered) {
        std::fprintf(stderr, "valtorin-query: no answer from %s:%d\n", host, port);
        if (json)
            std::fputs(FormatReportJson(report).c_str(), stdout);
        return EXIT_NO_ANSWER;
    }
    std::fputs(json ? FormatReportJson(report).c_str() : FormatReportText(report).c_str(), stdout);
    return EXIT_ANSWERED;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintUsage();
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("%s\n", VLTR_VERSION);
        return 0;
    }
    if (args[0] == "--games" && args.size() == 1)
        return ListGames();

    const char* game = nullptr;
    const char* target = nullptr;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--game" && i + 1 < args.size()) {
            game = argv[1 + ++i];
        } else if (!args[i].empty() && args[i][0] != '-' && !target) {
            target = argv[1 + i];
        } else {
            std::fprintf(stderr, "valtorin-query: unexpected argument '%s' (try --help)\n",
                         args[i].c_str());
            return EXIT_BAD_ARGUMENTS;
        }
    }
    if (!game || !target) {
        std::fprintf(stderr, "valtorin-query: need --game GAME and HOST[:PORT] (try --help)\n");
        return EXIT_BAD_ARGUMENTS;
    }
    return QueryOne(game, target, json);
}
