#include "tools/query/HeadlessEngine.h"

#include "app/CountryStart.h"
#include "browse/VisibleList.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/HostPort.h"
#include "core/Paths.h"
#include "platform/System.h"
#include "storage/Settings.h"
#include "tools/query/ExitCodes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Tried with a real file: permissions alone do not tell (root writes through
// them; a folder under a regular file or on a full or read-only disk fails anyway).
bool UserFolderTakesFiles(std::string& reason)
{
    std::string probe = std::string(g_szUserDataFolder) + ".valtorin-query.XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        reason = SystemErrorText(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace

void StartEngine()
{
    InitFolders();
    // Settings, lists and downloads all go there: better a clear stop now
    // than files that silently fail to appear later.
    std::string reason;
    if (!UserFolderTakesFiles(reason)) {
        std::fprintf(stderr, "valtorin-query: cannot write to the user data folder %s: %s\n", g_szUserDataFolder,
                     reason.c_str());
        std::exit(EXIT_NO_USER_FOLDER);
    }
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
