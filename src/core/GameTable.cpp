/*
 * Holds the table of game settings, the built-in defaults behind it and one server collection per
 * game. InitGameTable builds fresh records off to the side, defaults first and install probes over
 * them, then copies them in under the exclusive settings lock. CopyConfiguredFields serves both
 * that copy and GameSettingsSnapshot, which keeps run-time fields out of either. The game number
 * indexes the table, the defaults, the collections and the found-at texts alike, so their order
 * must match GameIndex.
 */
#include "core/GameTable.h"

#include "core/NativeGames.h"
#include "core/SettingsLock.h"
#include "core/Text.h"
#include "platform/WineRegistry.h"
#include "core/ServerCollection.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <type_traits>

// Static storage starts zeroed, so until InitGameTable has run the names are empty and Servers is
// null.
GAME_INFO GameTable[MAX_GAMES];
std::atomic<GameIndex> g_currentGame{GAME_ET};

static_assert(std::is_trivially_copyable_v<GAME_INFO>,
              "the options dialog copies the table byte for byte");

namespace {

SERVER_COLLECTION g_collections[MAX_GAMES];

// The rows of kDefaults are filled by position and neighbouring members share a type, so
// reordering members here would still compile but put texts or ports into the wrong fields.
struct GameDefaults {
    const char* name;
    const char* path;
    const char* cmd;
    const char* mapPreview;
    const char* masterServer;
    const char* protocolName;
    const char* masterGameName;
    int32_t masterServerPort;
    int32_t defaultPort;
    int32_t protocol;
    const char* serverListFile;
};

// Public masters are only defaults: users can change every one in the options.
constexpr GameDefaults kDefaults[MAX_GAMES] = {
    {"Wolfenstein - Enemy Territory", "", "", "etmaps", "etmaster.idsoftware.com", "et", "",
     27950, 27960, 84, "et.servers"},
    {"Enemy Territory - Quake Wars", "", "+seta com_usefastvidrestart 1 +seta com_allowconsole 1",
     "etqwmaps", "http://etqw-ipgetter.demonware.net/ipgetter/", "etqw", "", 0, 27733, 0,
     "etqw.servers"},
    {"Quake 3: Arena", "Quake3.exe", "", "q3maps", "master.quake3arena.com", "q3", "", 27950,
     27960, 68, "q3.servers"},
    {"Quake 4", "Quake4.exe", "+seta com_allowconsole 1", "q4maps", "q4master.idsoftware.com",
     "q4", "", 27650, 28004, 0, "q4.servers"},
    {"Return To Castle of Wolfenstein",
     "C:\\Program Files\\Return to Castle Wolfenstein\\WolfMP.exe", "", "rtcwmaps",
     "wolfmaster.idsoftware.com", "rtcw", "", 27950, 27960, 60, "rtcw.servers"},
    {"Call of Duty", "", "", "codmaps", "codmaster.activision.com", "cod", "", 20510, 28960, 5,
     "cod.servers"},
    {"Call of Duty 2", "", "", "cod2maps", "cod2master.activision.com", "cod2", "", 20710, 28960,
     0, "cod2.servers"},
    {"Warsow", "", "", "warsowmaps", "dpmaster.deathmask.net", "warsow", "Warsow", 27950, 28960,
     10, "warsow.servers"},
    {"Call of Duty 4", "", "", "cod4maps", "cod4master.activision.com", "cod4", "", 20810, 28960,
     0, "cod4.servers"},
};

// Reads an HKLM string into `field`; true when a non-empty text was read.
template <size_t N>
bool ProbeInstalled(char (&field)[N], const char* key, const char* value)
{
    // The field's capacity, handed over by pointer; the assertion below rejects smaller arrays at
    // compile time.
    uint32_t size = 260;
    static_assert(N >= 260);
    return ReadRegistryString(RegistryHive::LocalMachine, key, value, field, &size) && field[0];
}

} // namespace

int8_t GameIconIndex(int game)
{
    // Listed in GameIndex order: GAME_Q3 is 2 and gets 24.
    static constexpr int8_t kIcons[MAX_GAMES] = {0, 22, 24, 21, 23, 26, 27, 25, 28};
    return (game >= 0 && game < MAX_GAMES) ? kIcons[game] : 7;
}

SERVER_COLLECTION& GameServers(int game)
{
    // No range check: the caller must pass 0 to 8.
    return g_collections[game];
}

int GameOfCollection(const SERVER_COLLECTION& servers)
{
    for (int game = 0; game < MAX_GAMES; ++game) {
        // Compared by address, not by content, so a copy of a game's collection belongs to no
        // game.
        if (&servers == &g_collections[game])
            return game;
    }
    return -1;
}

namespace {

// Where InitGameTable found each game, for the options dialog. Under SettingsLock().
std::string g_foundAt[MAX_GAMES];

// One record with its built-in defaults and the probe results (the Wine
// registry first, then a native build); run-time fields zero. `foundAt` says
// where an installed game was found, empty when none was.
void FillDefaults(GAME_INFO& game, int g, const std::vector<std::string>& flatpakApps,
                  std::string& foundAt)
{
    // Fields not assigned below, such as the web hosts, ViewFlags and the filters, keep this zero
    // as their default.
    std::memset(&game, 0, sizeof(game));
    const GameDefaults& d = kDefaults[g];
    game.gametype = static_cast<GameIndex>(g);
    CopyText(game.GameName, d.name);
    CopyText(game.Path, d.path);
    CopyText(game.Cmd, d.cmd);
    CopyText(game.MapPreview, d.mapPreview);
    CopyText(game.MasterServer, d.masterServer);
    CopyText(game.ProtcolName, d.protocolName);
    CopyText(game.MasterGameName, d.masterGameName);
    game.MasterServerPort = d.masterServerPort;
    game.DefaultPort = d.defaultPort;
    game.Protocol = d.protocol;
    game.IconIndex = GameIconIndex(g);

    switch (g) {
    case GAME_ET: {
        game.Active = ProbeInstalled(game.Path, "SOFTWARE\\Activision\\Wolfenstein - Enemy Territory",
                                     "InstallPath");
        // Appended whether or not the game was found.
        size_t used = std::strlen(game.Path);
        // The registry value names a folder, so "C:\ET" becomes "C:\ET\et.exe". The size passed is
        // what remains after `used` characters, and an empty Path ends up as just "\et.exe".
        CopyText(game.Path + used, sizeof(game.Path) - used, "\\et.exe");
        break;
    }
    case GAME_ETQW:
        // This value is used as the whole path, with no file name added.
        game.Active = ProbeInstalled(game.Path, "SOFTWARE\\Id\\ET - QUAKE Wars", "EXEString");
        break;
    case GAME_COD4:
        game.Active = ProbeInstalled(game.Path, "SOFTWARE\\Activision\\Call of Duty 4", "EXEStringM");
        break;
    default:
        break;
    }
    foundAt = game.Active ? "Wine registry" : "";
    // A registry hit wins. Only without one does a native build replace Path, which for Enemy
    // Territory also discards the suffix appended above.
    if (!game.Active) {
        NativeGame native = FindNativeGame(g, flatpakApps);
        if (!native.path.empty()) {
            CopyText(game.Path, native.path);
            game.Active = 1;
            foundAt = native.where;
        }
    }
    CopyText(game.ServerListFile, d.serverListFile);
}

// Both arrays share N, so fields of different sizes do not compile. All N bytes are copied,
// including those after the terminator.
template <size_t N>
void CopyField(char (&to)[N], const char (&from)[N])
{
    std::memcpy(to, from, N);
}

} // namespace

// A new field must be sorted into CopyConfiguredFields (or left out there as run-time state).
static_assert(sizeof(GAME_INFO) == 2728, "GAME_INFO changed: review CopyConfiguredFields");

// Takes no lock itself: a caller touching GameTable holds SettingsLock(), shared to read from it
// and exclusive to write to it.
void CopyConfiguredFields(GAME_INFO& to, const GAME_INFO& from)
{
    // Field by field: a whole-record copy would also write ScanIndex and
    // ServerCount, which other threads change meanwhile.
    to.gametype = from.gametype;
    CopyField(to.GameName, from.GameName);
    CopyField(to.Path, from.Path);
    CopyField(to.Cmd, from.Cmd);
    CopyField(to.MapPreview, from.MapPreview);
    CopyField(to.yawn, from.yawn);
    CopyField(to.splatterladder, from.splatterladder);
    CopyField(to.webpath, from.webpath);
    CopyField(to.MasterServer, from.MasterServer);
    CopyField(to.ProtcolName, from.ProtcolName);
    CopyField(to.MasterGameName, from.MasterGameName);
    to.Active = from.Active;
    to.ViewFlags = from.ViewFlags;
    to.MasterServerPort = from.MasterServerPort;
    to.DefaultPort = from.DefaultPort;
    to.Protocol = from.Protocol;
    to.IconIndex = from.IconIndex;
    CopyField(to.ServerListFile, from.ServerListFile);
    to.FilterHideFull = from.FilterHideFull;
    to.FilterNoPrivate = from.FilterNoPrivate;
    to.FilterOnlyPrivate = from.FilterOnlyPrivate;
    to.FilterHideEmpty = from.FilterHideEmpty;
    to.FilterPunkbuster = from.FilterPunkbuster;
    to.FilterHideOffline = from.FilterHideOffline;
    to.FilterRanked = from.FilterRanked;
    to.FilterPure = from.FilterPure;
    to.FilterHideBots = from.FilterHideBots;
    to.FilterGameType = from.FilterGameType;
    to.FilterMod = from.FilterMod;
}

GAME_INFO GameSettingsSnapshot(int game)
{
    GAME_INFO copy;
    // The copy below skips the run-time fields, so without this they would hold stack garbage.
    std::memset(&copy, 0, sizeof(copy));
    std::shared_lock lock(SettingsLock());
    CopyConfiguredFields(copy, GameTable[game]);
    return copy;
}

void InitGameTable()
{
    // Staged locally so that slow registry and file probes do not keep readers of the settings
    // waiting.
    GAME_INFO defaults[MAX_GAMES];
    std::string foundAt[MAX_GAMES];
    const std::vector<std::string> flatpakApps = InstalledFlatpakApps();
    for (int g = 0; g < MAX_GAMES; ++g)
        FillDefaults(defaults[g], g, flatpakApps, foundAt[g]);
    {
        // One exclusive hold spans all nine records and their found-at texts, so a reader under
        // the lock never sees a half-restored table.
        std::unique_lock lock(SettingsLock());
        for (int g = 0; g < MAX_GAMES; ++g) {
            CopyConfiguredFields(GameTable[g], defaults[g]);
            // Assigned separately because CopyConfiguredFields leaves Servers alone. A repeated
            // call stores the same address again.
            GameTable[g].Servers = &g_collections[g];
            g_foundAt[g] = foundAt[g];
        }
    }
}

std::string GameFoundAt(int game)
{
    if (game < 0 || game >= MAX_GAMES)
        return {};
    std::shared_lock lock(SettingsLock());
    // The returned string is copied before the lock is released, so a later InitGameTable cannot
    // change it under the caller.
    return g_foundAt[game];
}

const char* BuiltInGamePath(int game)
{
    if (game < 0 || game >= MAX_GAMES)
        return "";
    // Points to a constant literal, so it needs no lock and stays valid: Quake 4 gives
    // "Quake4.exe".
    return kDefaults[game].path;
}
