#pragma once
// The nine games the program serves: one GAME_INFO record each, indexed by GameIndex.
#include <atomic>
#include <cstdint>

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

// The game whose list is shown (set from the settings at start, then by the filter tree).
extern std::atomic<GameIndex> g_currentGame;

// Sets the configured fields of the nine records to their built-in defaults,
// probes the Wine registry for installed games and registers the nine URL
// schemes with the executable folder (which must be known before the first
// call). The run-time fields (ServerCount, TreeItem, ScanIndex) keep their
// values and Servers names the game's collection, so a scan or rebuild under
// way goes on undisturbed. Writes under SettingsLock(); the probes run before
// it is taken.
void InitGameTable();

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
