#pragma once
// The nine games the program serves: one GAME_INFO record each, indexed by GameIndex.
//
// Who touches GameTable, and under which lock:
// - The configured fields (every field but the four run-time ones below) are
//   written by the user-interface thread alone (settings load, defaults, the
//   options dialog, the filter tree's view modes and switches), holding
//   SettingsLock() exclusively (core/SettingsLock.h). Other threads read them
//   only through a copy taken under the lock shared: GameSettingsSnapshot, or
//   the filter and rebuild snapshots of src/browse.
// - ServerCount: written by the thread that fills the game's collection (the
//   refresh thread during a refresh: master merge, list download; the
//   user-interface thread otherwise: list load, clear, delete all), read by
//   the refresh thread for the game's node text and by the user-interface
//   thread when it builds the filter tree. No lock.
// - TreeItem: the user-interface thread alone (the filter tree).
// - Servers: set once by the first InitGameTable and never changed; any thread
//   may read it (GameServers(game) gives the same collection).
// - ScanIndex: the scan's next queue position, set by Initilize_Rescan2 and
//   advanced by the scan workers, always under the scan lock (src/scan).
// Restoring the defaults keeps all four run-time fields.
#include <atomic>
#include <cstdint>
#include <string>

struct SERVER_COLLECTION;

using GameIndex = int8_t;

enum : GameIndex {
    GAME_ET = 0,
    GAME_ETQW = 1,
    GAME_Q3 = 2,
    GAME_Q4 = 3,
    GAME_RTCW = 4,
    GAME_COD = 5,
    GAME_COD2 = 6,
    GAME_WARSOW = 7,
    GAME_COD4 = 8,
};

inline constexpr int MAX_GAMES = 9;

struct GAME_INFO {
    GameIndex gametype;
    char GameName[260];
    char Path[260];
    char Cmd[260];
    char MapPreview[260];
    char yawn[260];
    char splatterladder[260];
    char webpath[260];
    char MasterServer[260];
    char ProtcolName[20];
    char MasterGameName[260];
    int32_t Active;
    int32_t ViewFlags;
    int32_t MasterServerPort;
    int32_t DefaultPort;
    int32_t Protocol;
    int32_t ServerCount;
    void* TreeItem;               // the game's node in the filter tree (a plain reference)
    int32_t IconIndex;
    char ServerListFile[264];
    SERVER_COLLECTION* Servers;   // the game's own collection, alive for the whole process
    int32_t ScanIndex;
    int32_t FilterHideFull;
    int32_t FilterNoPrivate;
    int32_t FilterOnlyPrivate;
    int32_t FilterHideEmpty;
    int32_t FilterPunkbuster;
    int32_t FilterHideOffline;
    int32_t FilterRanked;
    int32_t FilterPure;
    int32_t FilterHideBots;
    int32_t FilterGameType;
    int32_t FilterMod;
};

extern GAME_INFO GameTable[MAX_GAMES];

// The game whose list is shown. Written by the user-interface thread (settings
// load, the filter tree's game selection); read by any thread (refresh,
// rebuild, stop), which loads it once and keeps to that value. Atomic, no lock.
extern std::atomic<GameIndex> g_currentGame;

// Sets the configured fields of the nine records to their built-in defaults
// and probes for installed games: the Wine registry, then a native build
// (core/NativeGames.h), which becomes the game's Path and makes it active. The run-time fields
// (ServerCount, TreeItem, ScanIndex) keep their values and Servers names the
// game's collection, so a scan or rebuild under way goes on undisturbed.
// Writes under SettingsLock(); the probes run before it is taken. Desktop
// integration (the URL schemes) is the program's start-up's business, never
// the table's: headless tools fill the table too.
void InitGameTable();

// Where the last InitGameTable found game `game` installed ("Wine registry",
// "on PATH: /usr/games/ioquake3", "Flatpak application <id>"); empty when it
// found none. Any thread.
std::string GameFoundAt(int game);

// The built-in executable path of game `game` (before any probe), "" when it
// has none or `game` is out of range. A settings file holding this path still
// means "the user has set none".
const char* BuiltInGamePath(int game);

// Copies every configured field of `from` into `to`, leaving the run-time
// fields of `to` (ServerCount, TreeItem, Servers, ScanIndex) untouched and
// unread in `from`.
void CopyConfiguredFields(GAME_INFO& to, const GAME_INFO& from);

// The configured fields of game `game` (0..8) as they stand, copied under
// SettingsLock() held shared; the run-time fields of the copy are zero. For
// threads other than the user-interface thread.
GAME_INFO GameSettingsSnapshot(int game);

// Image index of a game's icon in the shared image list; 7 for any value outside 0..8.
int8_t GameIconIndex(int game);

// The game's collection (never null for 0..8).
SERVER_COLLECTION& GameServers(int game);
// The game whose collection `servers` is; -1 for any other collection.
int GameOfCollection(const SERVER_COLLECTION& servers);
