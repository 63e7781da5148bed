/*
 * Defines the flags, all initially false, and creates the event on first use.
 */
#include "scan/RefreshFlags.h"

std::atomic<bool> bRefreshRunning{false};
std::atomic<bool> bCancelRefresh{false};
std::atomic<bool> bStopScan{false};
std::atomic<bool> bStopOrShutdownInProgress{false};

Event& CloseEvent()
{
    static Event closeEvent(true);
    return closeEvent;
}
