#include "core/NativeGames.h"

#include "core/GameTable.h"
#include "platform/CommandOutput.h"
#include "platform/Spawn.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace {

struct NativeNames {
    std::vector<const char*> commands; // on $PATH, best first
    std::vector<const char*> flatpaks; // application ids, best first
};

// Call of Duty 1, 2 and 4 have no Linux client. Debian packages ioquake3 as
// /usr/games/ioquake3; the other names are what the engines' own Linux builds
// and installers put on PATH.
const NativeNames& NamesOf(int game)
{
    static const NativeNames kNone;
    static const NativeNames kNames[MAX_GAMES] = {
        /* ET     */ {{"etl", "et"}, {"com.etlegacy.ETLegacy"}},
        /* ETQW   */ {{"etqw"}, {}},
        /* Q3     */ {{"ioquake3", "quake3"}, {"org.ioquake3.ioquake3"}},
        /* Q4     */ {{"quake4"}, {}},
        /* RTCW   */ {{"iowolfmp"}, {}},
        /* COD    */ {},
        /* COD2   */ {},
        /* Warsow */ {{"warsow", "warfork"}, {}},
        /* COD4   */ {},
    };
    return game >= 0 && game < MAX_GAMES ? kNames[game] : kNone;
}

} // namespace

std::vector<std::string> InstalledFlatpakApps()
{
    if (FindInstalledCommand("flatpak").empty())
        return {};
    std::optional<std::string> listed =
        RunForOutput({"flatpak", "list", "--app", "--columns=application"}, std::chrono::seconds(3));
    std::vector<std::string> apps;
    std::istringstream lines(listed.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty())
            apps.push_back(line);
    }
    return apps;
}

NativeGame FindNativeGame(int game, const std::vector<std::string>& flatpakApps)
{
    const NativeNames& names = NamesOf(game);
    for (const char* command : names.commands) {
        std::string path = FindInstalledCommand(command);
        if (!path.empty())
            return {path, "on PATH: " + path};
    }
    for (const char* id : names.flatpaks) {
        if (std::find(flatpakApps.begin(), flatpakApps.end(), id) != flatpakApps.end())
            return {std::string(kFlatpakRunPrefix) + id, std::string("Flatpak application ") + id};
    }
    return {};
}
