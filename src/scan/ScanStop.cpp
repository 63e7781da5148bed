#include "scan/ScanStop.h"

#include "browse/VisibleList.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/UiPort.h"
#include "protocol/ServerDetails.h"
#include "scan/RefreshFlags.h"
#include "scan/ThreadNames.h"

#include <system_error>
#include <thread>

namespace {

void EnableRefreshButtons(bool enabled)
{
    if (UiPort* ui = CurrentUiPort()) {
        ui->EnableToolbarButton(CMD_REFRESH, enabled);
        ui->EnableToolbarButton(CMD_REFRESH_FILTERED, enabled);
    }
}

} // namespace

void StopScanningThread()
{
    ForgetCurrentServer();
    bCancelRefresh.store(true);
    bStopScan.store(true);
    if (bStopOrShutdownInProgress.exchange(true))
        return;

    EnableRefreshButtons(false);
    SetStatus(8, "Stopping scanner!");
    if (bRefreshRunning.load())
        CloseEvent().Wait();
    WaitForRebuildToEnd();

    bCancelRefresh.store(false);
    bStopScan.store(false);
    bStopOrShutdownInProgress.store(false);
    SetStatus(8, "Scanner stopped!");
    EnableRefreshButtons(true);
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
