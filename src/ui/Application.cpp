#include "ui/Application.h"

#include "app/CommandLine.h"
#include "app/CountryStart.h"
#include "browse/VisibleList.h"
#include "buddies/MatchBuddies.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/MessageBox.h"
#include "core/Paths.h"
#include "app/Startup.h"
#include "app/DesktopSync.h"
#include "app/LeftoverSaves.h"
#include "launch/JoinServer.h"
#include "launch/ScreenMode.h"
#include "storage/ServerListFile.h"
#include "storage/Settings.h"
#include "ui/DesktopSession.h"
#include "ui/GlobalHotkey.h"
#include "ui/GuiJoinUi.h"
#include "ui/MainWindow.h"
#include "ui/MinimizerHotkey.h"
#include "ui/QtMessageBoxes.h"
#include "ui/SessionEnd.h"

#include <QApplication>
#include <QLockFile>

#include <memory>
#include <unistd.h>

namespace {

// Joins the link's server for every game whose scheme it names (active or not).
void JoinFromLink(const JoinLink& link)
{
    GuiJoinUi dialogs(nullptr); // the password dialog, without a window to hide
    for (const auto& [game, record] : GamesForLink(link)) {
        LogMessage(LOG_MILESTONE, "Join %s:%d (%s)", record.szAddress, record.nPort,
                   GameTable[game].GameName);
        JoinServer(record, GameTable[game]);
    }
}

} // namespace

int RunValtorin(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The name only: a display name would be appended to every window title
    // ("Valtorin v5.54 — Valtorin", "Add server — Valtorin").
    QApplication::setApplicationName("Valtorin");
    QApplication::setQuitOnLastWindowClosed(false); // the tray keeps the program alive
    QtMessageBoxes messageBoxes;

    const std::string commandLine = CommandLineText(argc, argv);
    StartFolders();
    JoinLink link;
    const bool joinLink = ParseJoinLink(commandLine, link);
    // One running copy per user: a second start only tells the user. Decided
    // before the log starts, since only the copy that runs on restarts it.
    QLockFile instanceLock(QString::fromLocal8Bit(g_szUserDataFolder) + "Valtorin.lock");
    const bool runsOn = !joinLink && instanceLock.tryLock(0);
    StartLog(commandLine, runsOn);
    InitCountryLookup();
    LoadSettings();
    if (runsOn)
        RemoveLeftoverSaves(); // by the copy that saves, once the list file names are read
    ConnectVisibleList();
    ConnectBuddyMatcher();
    SyncDesktopIntegration(AppSettings.AutoStart != 0);
    const bool trayStart = IsTrayStart(commandLine);
    if (::chdir(g_szUserDataFolder) != 0)
        LogMessage(LOG_SYSCALL, "Cannot change to the user data directory %s", g_szUserDataFolder);

    if (joinLink) {
        JoinFromLink(link);
        return 0;
    }
    if (!runsOn) {
        ShowMessageBox("Alert", "Please exit current Valtorin\nbefore running the new version!");
        return 0;
    }

    ConnectDesktopSession();
    RecordStartupDisplayMode();
    auto window = std::make_unique<MainWindow>(trayStart);
    if (!trayStart)
        window->ShowAtStart();
    // A logout or a stop ends the program as File, Exit does, lists and settings saved.
    SessionEnd sessionEnd([&window] { window->EndSession(); },
                          [&window] {
                              SaveAllServerLists();
                              SaveSettings();
                              window->SaveLayout();
                          });
    LogMessage(LOG_MILESTONE, "InitInstance...");
    RegisterMinimizerHotkey();

    // A stop signal while a start-up box was open ended before the main loop.
    const int code = window->Ended() ? 0 : app.exec();
    if (AppSettings.MinimizeEnable)
        UnregisterGlobalHotkey();
    window.reset();
    LogMessage(LOG_MILESTONE, "Exit app..");
    return code;
}
