/*
 * Holds the global settings and sort state, builds the default settings record and works out the
 * socket time-out. Defaults are assembled in a local record and published by one assignment under
 * the exclusive lock, while CurrentSocketTimeoutMs() reads under the shared one.
 * SocketTimeoutMsOf() takes no lock itself, so it also suits a private copy of the record.
 */
#include "storage/Settings.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/SettingsLock.h"
#include "core/Text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <type_traits>

APP_SETTINGS AppSettings;
int32_t ServerListSortAscending[SORT_COLUMNS];
int32_t LastSortColumn = 7;
char TreeViewVersion[20];

static_assert(std::is_trivially_copyable_v<APP_SETTINGS>,
              "the options dialog copies the record byte for byte");

void SetDefaultSettings()
{
    LogMessage(LOG_MILESTONE, "Settings set to defaults.");
    // The game table is replaced under SettingsLock() as well, so this call stays ahead of the
    // lock taken below.
    InitGameTable();

    APP_SETTINGS s;
    // Fields not assigned below therefore default to zero, among them SocketTimeoutUseconds and
    // the filter switches.
    std::memset(&s, 0, sizeof(s));
    CopyText(s.OptionalExePath, "C:\\Program Files\\Teamspeak2_RC2\\TeamSpeak.exe");
    CopyText(s.OptionalExeCmd,
             "127.0.0.1?nickname=MyNick?loginname=MyLoginAccount?password=VHB?channel=Axis");
    CopyText(s.OptionalExeWindowName, "TEAMSPEAK 2");
    s.MinimizeEnable = 1;
    // 1 is Alt, which together with the key below makes Alt+Z.
    s.ModKey = 1;
    s.MinimizeKey = 'Z';
    CopyText(s.WindowNames, "Enemy Territory|Wolfenstein|Quake4|F.E.A.R.|ETQW|Warsow");
    s.Ping = 9999;
    s.Transparancy = 100;
    s.SocketTimeoutSeconds = 1;
    s.BuddyListShow = 1;
    s.MapPreviewShow = 1;
    s.ServerRulesShow = 1;
    s.PlayerListShow = 1;
    s.BuddyNotifyEnable = 1;
    s.BuddyListSortAscending = 1;
    CopyText(s.BuddyNotifyWavFile, "notify.wav");
    s.MaxScanThreads = 32;
    s.ScanPause = 100;
    s.MasterGrace = 250;
    s.ScanEngine = 1;
    s.ScanInFlight = 4000;
    // Home routers with small connection tables drop what comes faster.
    s.ScanRate = 2000;
    s.ScanRetries = 1;
    CopyText(s.WineCommand, "wine");
    CopyText(s.YawnHost, "www.yawn.be");
    CopyText(s.SplatterladderHost, "www.splatterladder.com");
    CopyText(s.UpdateHost, "update.valtorin.example.org");
    CopyText(s.WebSiteHost, "valtorin.example.org");
    // No maker's key is known yet: nothing verifies, so nothing is ever started.
    CopyText(s.UpdatePublicKey, "");
    CopyText(s.EtqwStatsHost, "stats.etqw.com");
    CopyText(s.HomePageAddress, "https://valtorin.example.org/");
    CopyText(s.DocumentationAddress, "https://valtorin.example.org/page.php?3");

    // Only the copy needs the lock; a reader holding it shared sees the old record or the new one,
    // never a mixture.
    std::unique_lock lock(SettingsLock());
    AppSettings = s;
}

int32_t SocketTimeoutMsOf(const APP_SETTINGS& settings)
{
    // A negative setting must not turn into poll's "wait forever".
    const long long ms = static_cast<long long>(settings.SocketTimeoutSeconds) * 1000 +
                         settings.SocketTimeoutUseconds;
    // The sum is formed in 64 bits so it can be clamped before narrowing: 2 s and 500 ms give
    // 2500, -1 s gives 0, and 3,000,000 s is cut to INT32_MAX.
    return static_cast<int32_t>(std::clamp<long long>(ms, 0, INT32_MAX));
}

int32_t CurrentSocketTimeoutMs()
{
    // Held until the return, so seconds and milliseconds come from the same record.
    std::shared_lock lock(SettingsLock());
    return SocketTimeoutMsOf(AppSettings);
}
