/*
 * Picks the engine for one scan and keeps the counts it returns. The protocol is read without a
 * lock and has to be set before RunScan, while the counts have their own lock so that other
 * threads can ask for them.
 */
#include "scan/ScanEngine.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/ServerCollection.h"
#include "scan/UdpScanTransport.h"

#include <mutex>

namespace {

// Set by the refresh thread before the scan; read by the same thread.
SCAN_PROTOCOL g_protocol;

std::mutex g_countsLock;
SCAN_COUNTS g_lastCounts;

void KeepCounts(const SCAN_COUNTS& counts)
{
    std::lock_guard<std::mutex> lock(g_countsLock);
    g_lastCounts = counts;
}

} // namespace

void SetScanProtocol(SCAN_PROTOCOL protocol)
{
    g_protocol = std::move(protocol);
}

void RunScan(int game, ServerPredicate predicate)
{
    if (game < 0 || game >= MAX_GAMES)
        return;
    const SCAN_SETTINGS settings = TakeScanSettings();
    if (settings.engine != SCAN_ENGINE_IN_FLIGHT) {
        // Zeroed before the workers start, so the counts of an earlier in-flight scan do not show
        // during this one.
        KeepCounts({});
        Initilize_Rescan2(game, std::move(predicate));
        return;
    }
    UdpScanTransport transport;
    if (!transport.Ready()) {
        LogMessage(LOG_SYSCALL, "No sockets for the in-flight scan; the worker threads scan instead");
        KeepCounts({});
        Initilize_Rescan2(game, std::move(predicate));
        return;
    }
    // Stored only when the scan returns; until then LastScanCounts gives the previous scan's
    // counts.
    KeepCounts(RunInFlightScan(game, predicate, settings, g_protocol, transport));
}

SCAN_COUNTS LastScanCounts()
{
    std::lock_guard<std::mutex> lock(g_countsLock);
    return g_lastCounts;
}
