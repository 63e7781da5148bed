/*
 * Ends a running refresh from a detached thread, so the caller does not wait: the request flags go
 * up first, then come the waits for the refresh and a list rebuild, and the flags drop last.
 */
#include "scan/ScanStop.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/EngineEvents.h"
#include "protocol/ServerDetails.h"
#include "scan/ListRebuild.h"
#include "scan/RefreshFlags.h"
#include "scan/ThreadNames.h"

#include <system_error>
#include <thread>

void StopScanningThread()
{
    ForgetCurrentServer();
    bCancelRefresh.store(true);
    bStopScan.store(true);
    // exchange returns the old value, so of overlapping stops just the one that found false waits
    // and reports.
    if (bStopOrShutdownInProgress.exchange(true))
        return;

    ReportEngineEvent([](EngineEvents& events) { events.StopStarted(); });
    SetStatus(8, "Stopping scanner!");
    if (bRefreshRunning.load())
        CloseEvent().Wait();
    if (ListRebuildHooks().waitForRebuild)
        ListRebuildHooks().waitForRebuild();

    // Cleared after the waits, since a thread still working could otherwise miss the request.
    bCancelRefresh.store(false);
    bStopScan.store(false);
    bStopOrShutdownInProgress.store(false);
    SetStatus(8, "Scanner stopped!");
    ReportEngineEvent([](EngineEvents& events) { events.StopEnded(); });
}

void StartStopScanningThread()
{
    try {
        std::thread stopper(StopScanningThread);
        SetThreadDebugName(stopper.native_handle(), "StopScanningThread");
        stopper.detach();
    } catch (const std::system_error& error) {
        LogMessage(LOG_SYSCALL, "CreateThread failed (%d)\n", error.code().value());
    }
}
