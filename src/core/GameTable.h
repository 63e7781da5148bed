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

// Fills the nine records with their built-in defaults and probes the Wine
// registry for installed games. Desktop integration (the URL schemes) is the
// program's start-up's business, never the table's: headless tools fill the
// table too.
void InitGameTable();

// Image index of a game's icon in the shared image list; 7 for any value outside 0..8.
int8_t GameIconIndex(int game);

// The game's collection (never null for 0..8).
SERVER_COLLECTION& GameServers(int game);
// The game whose collection `servers` is; -1 for any other collection.
int GameOfCollection(const SERVER_COLLECTION& servers);
