#pragma once
// The program's settings: one APP_SETTINGS record, the server list's sort
// state and the filter tree's version text, stored together with the game
// table in "config.xml" in the user data folder.
//
// Who touches AppSettings, ServerListSortAscending and LastSortColumn: the
// user-interface thread writes them (settings load, defaults, the options
// dialog, the filter tree, header clicks), holding SettingsLock()
// (core/SettingsLock.h) exclusively, and reads them without it. Any other
// thread reads them only through a copy taken under the lock shared when its
// work starts: the scan (TakeScanSettings), the list rebuild and the filtered
// scan (src/browse), a query's time-out (CurrentSocketTimeoutMs), the save
// on the shutdown thread. TreeViewVersion is the user-interface thread's alone
// (and the save's).
#include <cstdint>

struct APP_SETTINGS {
    char OptionalExePath[260];        // program started when joining a server
    char OptionalExeCmd[260];
    char OptionalExeWindowName[260];
    int32_t AutoStart;
    int32_t ShortCountryNameEnable;
    int32_t MinimizeEnable;
    int32_t ModKey;                   // 1 Alt, 2 Ctrl, 4 Shift
    char MinimizeKey;                 // an upper-case character
    int32_t MinimizeOnLaunch;         // nothing sets or uses it
    int32_t CloseOnExitServer;        // nothing sets or uses it
    char WindowNames[260];            // titles the minimizer acts on, "|" or ";" separated
    int32_t OptionalExeEnable;
    int32_t RestoreDisplayMode;       // not stored

    // Program-wide filter switches (filter tree item types 1, 2, 4, 8, 16, 64, 128);
    // only their ticks change, nothing filters by them. Not stored.
    int32_t FilterPunkbuster;
    int32_t FilterOnlyPrivate;
    int32_t FilterHideFull;
    int32_t FilterHideEmpty;
    int32_t FilterHideOffline;
    int32_t FilterHideBots;
    int32_t FilterNoPrivate;

    int32_t Ping;                     // response-time limit in ms, 0 = none
    int32_t NumMaxPlayers;
    int32_t NumMinPlayers;
    int8_t NumMaxPlayersActive;
    int8_t NumMinPlayersActive;
    int8_t Transparancy;              // main window opacity in percent
    int32_t SocketTimeoutSeconds;     // 1..6
    int32_t SocketTimeoutUseconds;    // milliseconds below one second, 0..1000
    int32_t BuddyListShow;
    int32_t MapPreviewShow;
    int32_t ServerRulesShow;
    int32_t PlayerListShow;
    int32_t BuddyNotifyEnable;
    int32_t BuddyListSortAscending;
    int8_t BuddyListColumnSort;
    int32_t FilterPing;
    char BuddyNotifyWavFile[260];
    int32_t LastGameView;             // GameIndex of the game shown last
    int32_t mIRCEnable;
    int32_t MaxScanThreads;
    int32_t ScanPause;                // milliseconds, 0..1000
    int32_t MasterGrace;              // ms a master list may still grow after its end marker
    int32_t ScanEngine;               // 0 worker threads, 1 in-flight
    int32_t ScanInFlight;             // in-flight engine: most queries outstanding, 1..20000
    int32_t ScanRate;                 // in-flight engine: most requests per second, 10..100000
    int32_t ScanRetries;              // in-flight engine: further tries of a silent server, 0..3
    char WineCommand[260];            // runs game and companion paths ending in ".exe"
    char YawnHost[260];               // web search of servers (most games)
    char SplatterladderHost[260];     // web search of Enemy Territory - Quake Wars servers
    char UpdateHost[260];             // the maker's update site: "name" or "name:port"
    char WebSiteHost[260];            // the maker's web site (manual downloads)
    char UpdatePublicKey[80];         // the maker's Ed25519 key, 64 hexadecimal characters
    char EtqwStatsHost[260];          // player search of Enemy Territory - Quake Wars
    char HomePageAddress[260];        // the About box's link: a whole web address
    char DocumentationAddress[260];   // Help > Documentation: a whole web address
};

extern APP_SETTINGS AppSettings;

inline constexpr int SORT_COLUMNS = 12;
extern int32_t ServerListSortAscending[SORT_COLUMNS]; // all 0 at start
extern int32_t LastSortColumn;                         // 7 (Players) at start

// Version of the filter tree layout; filled by the filter tree, written only.
extern char TreeViewVersion[20];

// Sets the record and the game table's configured fields to their defaults
// (the sort state, the tree version and the game table's run-time fields are
// kept). Logs "Settings set to defaults.". Each of the two is replaced under
// SettingsLock(), so a scan or rebuild under way keeps its snapshot and its
// queue position. For the user-interface thread.
void SetDefaultSettings();

// The socket time-out of `settings` in milliseconds (seconds and the
// milliseconds below one second together), never negative.
int32_t SocketTimeoutMsOf(const APP_SETTINGS& settings);

// The socket time-out as it stands, read under SettingsLock(): what a query
// started outside a scan waits for its answer. Any thread may call it.
int32_t CurrentSocketTimeoutMs();

// Sets defaults, then overrides them from "config.xml". Returns 0 when the
// file was read, 1 when it is missing, not well-formed or has no root
// element (the defaults then stand). Also sets g_currentGame.
int LoadSettings();

// Writes "config.xml" from the record, the sort state, the tree version and
// the game table, replacing the old file in one step. A file that cannot be
// written keeps its old content and is not reported.
void SaveSettings();

// Called first by every SaveSettings (the filter tree saves its own state
// there when it was built from its layout file). Null removes the hook.
void SetFilterTreeSaveHook(void (*hook)());
