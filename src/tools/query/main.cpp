// valtorin-query: the headless front end of the engine, for scripts,
// administrators and benchmarks.
#include "core/GameTable.h"
#include "core/Startup.h"
#include "core/Version.h"
#include "storage/Settings.h"

#include <cstdio>
#include <cstring>

namespace {

void PrintUsage()
{
    std::printf("valtorin-query %s: the server browser's engine without its window\n\n"
                "usage: valtorin-query [--help | --version | --games]\n\n"
                "  --games    list the nine games with their protocol names, default ports\n"
                "             and master servers, as set in config.xml\n"
                "  --version  print the version\n\n"
                "Querying servers and masters from here comes with the query engine.\n",
                VLTR_VERSION);
}

int ListGames(int argc, char** argv)
{
    StartFoldersAndLog(CommandLineText(argc, argv));
    LoadSettings();
    for (const GAME_INFO& game : GameTable) {
        std::printf("%d\t%-6s\t%-32s\tport %d\tmaster %s:%d\t%s\n", game.gametype,
                    game.ProtcolName, game.GameName, game.DefaultPort, game.MasterServer,
                    game.MasterServerPort, game.Active ? "active" : "inactive");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage();
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", VLTR_VERSION);
        return 0;
    }
    if (std::strcmp(argv[1], "--games") == 0)
        return ListGames(argc, argv);

    std::fprintf(stderr, "valtorin-query: unknown option '%s' (try --help)\n", argv[1]);
    return 2;
}
