#include "tools/query/HeadlessEngine.h"

#include "app/CountryStart.h"
#include "browse/VisibleList.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/HostPort.h"
#include "core/Paths.h"
#include "storage/Settings.h"

#include <cstdio>
#include <cstring>

void StartEngine()
{
    InitFolders();
    SetLogFolder(g_szUserDataFolder);
    InitCountryLookup();
    LoadSettings();
    ConnectVisibleList();
}

int GameByProtocolName(const char* name)
{
    for (int g = 0; g < MAX_GAMES; ++g) {
        if (std::strcmp(GameTable[g].ProtcolName, name) == 0)
            return g;
    }
    return -1;
}

std::optional<ServerTarget> ReadServerTarget(const QueryOptions& options)
{
    ServerTarget target;
    target.game = GameByProtocolName(options.game.c_str());
    if (target.game < 0) {
        std::fprintf(stderr, "valtorin-query: unknown game '%s' (try --help)\n", options.game.c_str());
        return std::nullopt;
    }
    std::string text = options.target;
    const char* host = ParseHostPort(text.data(), &target.port);
    if (!host || !*host || target.port < 0 || target.port > 65535) {
        std::fprintf(stderr, "valtorin-query: '%s' is not HOST[:PORT]\n", options.target.c_str());
        return std::nullopt;
    }
    target.host = host;
    if (target.port == 0)
        target.port = GameTable[target.game].DefaultPort;
    return target;
}
