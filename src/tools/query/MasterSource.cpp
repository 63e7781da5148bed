/*
 * Turns the command line's choice of game and master into servers learned from that master.
 * PrepareGameAndMaster starts the engine, finds the game and has UseMasterFromOptions write any
 * override into the game's shared GameTable row. LearnFromMaster and MasterName read that row
 * later, so preparation must come first. Quake Wars downloads a list file and then loads it, while
 * the other games go through Q4_GetServers or Q3_GetServers. PrepareGameAndMaster prints its
 * failures; the other steps hand them back as text.
 */
#include "tools/query/MasterSource.h"

#include "core/GameTable.h"
#include "core/HostPort.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "fetch/Fetchwell.h"
#include "protocol/EtqwList.h"
#include "protocol/MasterQuery.h"
#include "storage/Settings.h"
#include "tools/query/HeadlessEngine.h"

#include <cstdio>

namespace {

bool IsHttpUrl(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Writes through `error` without a check, so callers must pass a real string.
bool Fail(std::string* error, const std::string& why)
{
    *error = why;
    return false;
}

// The Quake Wars list lands in the user data folder, where the list loader
// reads it. A failed download leaves an earlier list in place; it is not read.
bool DownloadEtqwList(const std::string& url, std::string* error)
{
    std::string folder = g_szUserDataFolder;
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (!FWL_SetPath(folder.c_str()))
        return Fail(error, "cannot download into " + folder);

    const int result = Fetchwell(url.c_str(), ETQW_LIST_FILE, nullptr);
    if (result == FWL_HTML)
        return Fail(error, url + " sent an HTML page, not a server list");
    if (result != FWL_OK)
        return Fail(error, "cannot download " + url);
    return true;
}

} // namespace

// With neither option given, the row keeps the master it already has. A rejected option returns
// before anything is written to the row.
bool UseMasterFromOptions(int game, const QueryOptions& options, std::string* error)
{
    GAME_INFO& info = GameTable[game];
    if (game == GAME_ETQW) {
        if (options.master)
            return Fail(error, "ET Quake Wars lists its servers over HTTP: use --master-url URL");
        if (options.masterUrl) {
            const std::string& url = *options.masterUrl;
            // The field's size includes the terminating null, so a URL of exactly that many
            // characters is already refused.
            if (!IsHttpUrl(url) || url.size() >= sizeof(info.MasterServer))
                return Fail(error, "'" + url + "' is not an http:// or https:// URL");
            CopyText(info.MasterServer, url);
        }
        return true;
    }
    if (options.masterUrl)
        return Fail(error, "--master-url is for etqw only; use --master HOST[:PORT]");
    if (options.master) {
        // ParseHostPort gets a writable copy, so the error below can still quote the option as
        // typed.
        std::string text = *options.master;
        int32_t port = 0;
        const char* host = ParseHostPort(text.data(), &port);
        // A host starting with '-' is an option that lost its value; it is
        // never looked up.
        if (!host || !*host || *host == '-' || port < 0 || port > 65535 ||
            std::string(host).size() >= sizeof(info.MasterServer))
            return Fail(error, "'" + *options.master + "' is not HOST[:PORT]");
        CopyText(info.MasterServer, host);
        // Port 0 means none was given: "host" alone replaces the name and keeps the row's port,
        // "host:27950" replaces both.
        if (port != 0)
            info.MasterServerPort = port;
    }
    return true;
}

bool PrepareGameAndMaster(const QueryOptions& options, int& game)
{
    // Must run before the lookup and the override, because it loads the settings that fill the
    // game table.
    StartEngine();
    game = GameByProtocolName(options.game.c_str());
    if (game < 0) {
        std::fprintf(stderr, "valtorin-query: unknown game '%s' (try --help)\n", options.game.c_str());
        return false;
    }
    std::string error;
    if (!UseMasterFromOptions(game, options, &error)) {
        std::fprintf(stderr, "valtorin-query: %s (try --help)\n", error.c_str());
        return false;
    }
    return true;
}

std::string MasterName(int game)
{
    const GAME_INFO& info = GameTable[game];
    std::string name(FieldText(info.MasterServer));
    if (game == GAME_ETQW)
        return name;
    // The mask prints the low 16 bits as an unsigned port, so a stored -1 would show as 65535.
    return name + ":" + std::to_string(info.MasterServerPort & 0xFFFF);
}

bool LearnFromMaster(int game, std::string* error)
{
    if (game == GAME_ETQW) {
        if (!DownloadEtqwList(std::string(FieldText(GameTable[game].MasterServer)), error))
            return false;
        LoadEtqwServerList();
        return true;
    }
    const int result =
        game == GAME_Q4 ? Q4_GetServers(game, CurrentSocketTimeoutMs()) : Q3_GetServers(game);
    switch (result) {
    case MASTER_OK:
        return true;
    case MASTER_NO_SOCKET:
        return Fail(error, "cannot reach master " + MasterName(game));
    case MASTER_SEND_FAILED:
        return Fail(error, "cannot send the request to master " + MasterName(game));
    default:
        return Fail(error, "master " + MasterName(game) + " failed (" + std::to_string(result) + ")");
    }
}
