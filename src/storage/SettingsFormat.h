#pragma once
// Layout knowledge of "config.xml" shared by its reader and writer: the file
// name and the name/value keys with the fields they map to, in the order the
// writer puts them.
#include "core/GameTable.h"
#include "storage/Settings.h"

#include <cstdint>
#include <iterator>
#include <variant>

inline constexpr const char* SETTINGS_FILE_NAME = "config.xml";

// One "GameData" entry of a "Game" element. `readBack` is false for keys that
// are rebuilt from memory at every save and never read.
using GameDataField = std::variant<char (GAME_INFO::*)[260], char (GAME_INFO::*)[20],
                                   int32_t GAME_INFO::*, GameIndex GAME_INFO::*>;

struct GameDataKey {
    const char* name;
    GameDataField field;
    bool readBack;
};

inline constexpr GameDataKey kGameDataKeys[] = {
    {"GameName", &GAME_INFO::GameName, true},
    {"Cmd", &GAME_INFO::Cmd, true},
    {"Path", &GAME_INFO::Path, true},
    {"yawn", &GAME_INFO::yawn, false},
    {"MasterServer", &GAME_INFO::MasterServer, true},
    {"MapPreview", &GAME_INFO::MapPreview, true},
    {"webpath", &GAME_INFO::webpath, false},
    {"splatterladder", &GAME_INFO::splatterladder, false},
    {"ProtcolName", &GAME_INFO::ProtcolName, false},
    {"Active", &GAME_INFO::Active, true},
    {"gametype", &GAME_INFO::gametype, false},
    {"MasterServerPort", &GAME_INFO::MasterServerPort, true},
    {"Protocol", &GAME_INFO::Protocol, true},
    {"IconIndex", &GAME_INFO::IconIndex, false},
    {"FilterMod", &GAME_INFO::FilterMod, true},
    {"FilterGameType", &GAME_INFO::FilterGameType, true},
    {"FilterHideFull", &GAME_INFO::FilterHideFull, true},
    {"FilterHideEmpty", &GAME_INFO::FilterHideEmpty, true},
    {"FilterPunkbuster", &GAME_INFO::FilterPunkbuster, true},
    {"FilterHideOffline", &GAME_INFO::FilterHideOffline, true},
    {"FilterPure", &GAME_INFO::FilterPure, true},
    {"FilterRanked", &GAME_INFO::FilterRanked, true},
    {"FilterHideBots", &GAME_INFO::FilterHideBots, true},
    {"FilterNoPrivate", &GAME_INFO::FilterNoPrivate, true},
    {"FilterOnlyPrivate", &GAME_INFO::FilterOnlyPrivate, true},
};
static_assert(std::size(kGameDataKeys) == 25);

// Entries of the "Filters" and "Options" lists; byte fields are written signed.
using SettingsField = std::variant<int32_t APP_SETTINGS::*, int8_t APP_SETTINGS::*>;

struct SettingsKey {
    const char* name;
    SettingsField field;
};

inline constexpr SettingsKey kFilterKeys[] = {
    {"FilterPing", &APP_SETTINGS::FilterPing},
    {"NumMaxPlayers", &APP_SETTINGS::NumMaxPlayers},
    {"NumMinPlayers", &APP_SETTINGS::NumMinPlayers},
    {"NumMaxPlayersActive", &APP_SETTINGS::NumMaxPlayersActive},
    {"NumMinPlayersActive", &APP_SETTINGS::NumMinPlayersActive},
    {"Ping", &APP_SETTINGS::Ping},
};

inline constexpr SettingsKey kOptionKeys[] = {
    {"Transparancy", &APP_SETTINGS::Transparancy},
    {"MaxScanThreads", &APP_SETTINGS::MaxScanThreads},
    {"ScanPause", &APP_SETTINGS::ScanPause},
    {"MasterGrace", &APP_SETTINGS::MasterGrace},
    {"ScanEngine", &APP_SETTINGS::ScanEngine},
    {"ScanInFlight", &APP_SETTINGS::ScanInFlight},
    {"ScanRate", &APP_SETTINGS::ScanRate},
    {"ScanRetries", &APP_SETTINGS::ScanRetries},
};

// Keys of the "Sort" entries: one direction per column, then the last sort column.
inline constexpr const char* SORT_ASCENDING_KEY = "Ascending";
inline constexpr const char* LAST_SORT_COLUMN_KEY = "LastSortColumn";

// Ranges the reader brings values into.
inline constexpr int32_t MIN_SOCKET_TIMEOUT_SECONDS = 1;
inline constexpr int32_t MAX_SOCKET_TIMEOUT_SECONDS = 6;
inline constexpr int32_t MAX_SOCKET_TIMEOUT_MS = 1000;
inline constexpr int32_t MAX_SCAN_PAUSE_MS = 1000;
inline constexpr int32_t NO_PING_LIMIT = 9999;
inline constexpr int32_t MIN_SCAN_IN_FLIGHT = 1;
inline constexpr int32_t MAX_SCAN_IN_FLIGHT = 20000;
inline constexpr int32_t MIN_SCAN_RATE = 10;
inline constexpr int32_t MAX_SCAN_RATE = 100000;

// Options a file may set out of range: the reader brings them in and logs it.
struct BoundedOption {
    const char* name;
    int32_t APP_SETTINGS::*field;
    int32_t min;
    int32_t max;
};

inline constexpr BoundedOption kBoundedOptions[] = {
    {"MasterGrace", &APP_SETTINGS::MasterGrace, 0, 4000},
    {"ScanEngine", &APP_SETTINGS::ScanEngine, 0, 1},
    {"ScanInFlight", &APP_SETTINGS::ScanInFlight, MIN_SCAN_IN_FLIGHT, MAX_SCAN_IN_FLIGHT},
    {"ScanRate", &APP_SETTINGS::ScanRate, MIN_SCAN_RATE, MAX_SCAN_RATE},
    {"ScanRetries", &APP_SETTINGS::ScanRetries, 0, 3},
};
