/*
 * Applies the result of each queried server in a fixed order: write-back, receiver, row event,
 * progress. The effects are plain variables set before the scan threads read them, while the
 * counter is atomic because several threads advance it.
 */
#include "scan/ScannedServer.h"

#include "core/EngineEvents.h"
#include "core/GameTable.h"
#include "core/ServerCollection.h"

#include <atomic>
#include <mutex>

namespace {

ServerUpdatedFn g_afterEach = nullptr;
bool g_showProgress = false;
// Servers the running scan has ended, reported with its progress.
std::atomic<int> g_scanned{0};

// The progress bar's range is a 16-bit number.
int ProgressTotal(size_t queueLength)
{
    return static_cast<int>(queueLength & 0xFFFF);
}

} // namespace

void SetScannedServerEffects(ServerUpdatedFn afterEach, bool showProgress)
{
    g_afterEach = afterEach;
    g_showProgress = showProgress;
}

void BeginScanProgress(size_t queueLength)
{
    g_scanned = 0;
    if (!g_showProgress)
        return;
    const int range = ProgressTotal(queueLength);
    ReportEngineEvent([&](EngineEvents& events) { events.ScanProgress(0, range); });
}

void ShowScanText(const std::string& text)
{
    if (!g_showProgress)
        return;
    ReportEngineEvent([&](EngineEvents& events) { events.ScanText(text); });
}

void ApplyScannedServer(int game, const SERVER_INFO& record, bool writeBack, size_t queueLength)
{
    if (writeBack) {
        SERVER_COLLECTION& servers = GameServers(game);
        // Held for the write-back alone: the mutex is not recursive, so a receiver that takes it
        // would deadlock if called under it.
        std::lock_guard<std::mutex> lock(servers.lock);
        servers.WriteBackLocked(record);
    }
    if (g_afterEach)
        g_afterEach(record.nIndex);
    const int32_t nIndex = record.nIndex;
    ReportEngineEvent([&](EngineEvents& events) { events.ServerChanged(game, nIndex); });
    if (g_showProgress) {
        // The increment gives each call its own count: two threads ending together report, say, 5
        // and 6, though the events may arrive in either order.
        const int done = ++g_scanned;
        const int total = ProgressTotal(queueLength);
        ReportEngineEvent([&](EngineEvents& events) { events.ScanProgress(done, total); });
    }
}
