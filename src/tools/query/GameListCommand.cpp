/*
 * Prints one tab-separated line per game table entry, active or not; the engine starts first
 * because loading the settings is what fills that table.
 */
#include "core/GameTable.h"
#include "tools/query/Commands.h"
#include "tools/query/ExitCodes.h"
#include "tools/query/HeadlessEngine.h"

#include <cstdio>

int RunGameList()
{
    StartEngine();
    for (const GAME_INFO& game : GameTable) {
        std::printf("%d\t%-6s\t%-32s\tport %d\tmaster %s:%d\t%s\n", game.gametype,
                    game.ProtcolName, game.GameName, game.DefaultPort, game.MasterServer,
                    game.MasterServerPort, game.Active ? "active" : "inactive");
    }
    return EXIT_ANSWERED;
}
