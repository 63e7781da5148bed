/*
 * Ends the program or hides it to the tray, saving state both ways. ExitApplication raises the
 * stop flags and leaves the waiting to a detached worker, so its caller is not blocked.
 * ShutdownWorker saves only after refresh and rebuild have ended.
 */
#include "app/Shutdown.h"

#include "browse/VisibleList.h"
#include "buddies/BuddyList.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "scan/RefreshFlags.h"
#include "storage/ServerListFile.h"
#include "storage/Settings.h"

#include <system_error>
#include <thread>

int ShutdownWorker(const std::function<void()>& destroyWindow)
{
    // The exchange tests and sets in one step, so of two simultaneous callers just one goes on.
    if (bStopOrShutdownInProgress.exchange(true))
        return 0;
    if (bRefreshRunning.load())
        CloseEvent().Wait();
    WaitForRebuildToEnd();

    // Each save must precede its release, or emptied lists would be written.
    SaveAllServerLists();
    ClearAllServerLists();
    SaveBuddyList();
    FreeBuddyList();
    SaveSettings();
    if (destroyWindow)
        destroyWindow();

    bCancelRefresh.store(false);
    bStopScan.store(false);
    bStopOrShutdownInProgress.store(false);
    return 0;
}

void ExitApplication(std::function<void()> destroyWindow)
{
    ForgetCurrentServer(); // the selected server
    bCancelRefresh.store(true);
    bStopScan.store(true);
    try {
        // The callback is moved into the thread because the detached worker can outlive this call.
        std::thread([destroyWindow = std::move(destroyWindow)] { ShutdownWorker(destroyWindow); })
            .detach();
    } catch (const std::system_error& error) {
        LogMessage(LOG_SYSCALL, "CreateThread failed (%d)\n", error.code().value());
    }
}

void SaveForTray()
{
    ForgetCurrentServer();
    SaveAllServerLists();
    // Saved and released: no buddy is matched while the window is hidden.
    SaveBuddyList();
    FreeBuddyList();
    SaveSettings();
}
