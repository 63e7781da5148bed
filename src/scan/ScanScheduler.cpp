/*
 * Scans a game's servers with a pool of worker threads that share one queue. Initilize_Rescan2
 * fills the queue, rewinds ScanIndex, starts the workers and joins them. Each worker takes the
 * next position under g_scanLock, queries its own copy of the record with neither lock held, and
 * passes the copy to ApplyScannedServer. SetScanCallbacks has to be called before the workers
 * start. The queue is emptied only after they have all been joined.
 */
#include "scan/ScanScheduler.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/SettingsLock.h"
#include "core/EngineEvents.h"
#include "platform/Event.h"
#include "platform/System.h"
#include "core/ServerCollection.h"
#include "scan/RefreshFlags.h"
#include "scan/ScannedServer.h"
#include "scan/ThreadNames.h"
#include "storage/Settings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Set before the workers start and only read while they run.
ScanQueryFn g_query;

std::mutex g_scanLock;        // the game's ScanIndex and the reading of vScanQueue
std::mutex g_threadCountLock; // nRunningThreads
int g_runningThreads = 0;
Event g_scanContinueEvent(true); // "ScanContinueEvent": workers end only once it is set

int BoundedWorkerCount(int32_t setting)
{
    return std::clamp<int32_t>(setting, 1, SCAN_MAX_WORKERS);
}


// Takes the next queued server into `record` (zeroed first). False when the
// queue is used up.
bool TakeNextServer(int game, size_t queueLength, SERVER_INFO& record, int& position)
{
    // Zeroing leaves port 0 in the record when nothing gets copied below, and the worker ends on
    // that port.
    std::memset(&record, 0, sizeof(record));
    std::lock_guard<std::mutex> scanLock(g_scanLock);
    GAME_INFO& info = GameTable[game];
    if (info.ScanIndex < 0 || static_cast<size_t>(info.ScanIndex) >= queueLength)
        return false;
    position = info.ScanIndex;
    SERVER_COLLECTION& servers = GameServers(game);
    {
        // Taken while g_scanLock is held; code that needs both locks has to keep this order to
        // avoid a deadlock.
        std::lock_guard<std::mutex> lock(servers.lock);
        if (static_cast<size_t>(position) < servers.vScanQueue.size())
            servers.CopyOutLocked(servers.vScanQueue[static_cast<size_t>(position)].nIndex, record);
    }
    // Advanced under the same lock that read it, so no two workers get the same position.
    ++info.ScanIndex;
    return true;
}

void PauseAfterServer(int32_t pauseMs)
{
    if (pauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
}

// Joins every worker; the batches only divide the log lines. With 10 workers and a batch of 4, the
// rounds join 4, 4 and 2.
void AwaitWorkers(std::vector<std::thread>& workers, int maxThreads)
{
    const int started = static_cast<int>(workers.size());
    for (int waitIndex = 0; waitIndex < started; waitIndex += SCAN_WAIT_BATCH) {
        const int batch = std::min(SCAN_WAIT_BATCH, started - waitIndex);
        LogMessage(LOG_OPERATION, "Entering thread wait mode!");
        LogMessage(LOG_OPERATION,
                   "iWaitIndex: %d, iWaitIndex+max: %d, dwMaxThreads: %d, nThreads: %d, max:%d",
                   waitIndex, waitIndex + batch, maxThreads, started, batch);
        for (int i = waitIndex; i < waitIndex + batch; ++i)
            workers[static_cast<size_t>(i)].join();
        LogMessage(LOG_OPERATION,
                   ">iWaitIndex: %d, iWaitIndex+max: %d, dwMaxThreads: %d, nThreads: %d, max:%d",
                   waitIndex, waitIndex + batch, maxThreads, started, batch);
    }
    workers.clear();
}

} // namespace

SCAN_SETTINGS TakeScanSettings()
{
    // One lock covers all the reads, so the scan gets a consistent set of settings and later
    // changes do not affect it.
    std::shared_lock lock(SettingsLock());
    SCAN_SETTINGS settings;
    settings.maxThreads = AppSettings.MaxScanThreads;
    // Kept within its range even when the setting was changed behind the settings reader.
    settings.pauseMs = std::clamp<int32_t>(AppSettings.ScanPause, 0, 1000);
    settings.timeoutMs = SocketTimeoutMsOf(AppSettings);
    settings.engine = AppSettings.ScanEngine;
    settings.inFlight = AppSettings.ScanInFlight;
    settings.rate = AppSettings.ScanRate;
    settings.retries = AppSettings.ScanRetries;
    return settings;
}

// The predicate runs with the collection's lock held, so it must not take that lock itself.
// `total` counts all records, the return value only the accepted ones.
size_t BuildScanQueue(int game, const ServerPredicate& predicate, size_t& total)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    servers.vScanQueue.clear();
    for (const SERVER_INFO& record : servers.vServers) {
        if (!predicate || predicate(record))
            servers.vScanQueue.push_back({record.nIndex, record.cGameIndex});
    }
    total = servers.vServers.size();
    return servers.vScanQueue.size();
}

void SetScanCallbacks(ScanQueryFn query, ServerUpdatedFn afterEach, bool showProgress)
{
    g_query = std::move(query);
    SetScannedServerEffects(afterEach, showProgress);
}

int Get_ServerStatusThread2(const SCAN_RUN& run)
{
    const int game = run.game;
    const size_t queueLength = run.queueLength;
    SERVER_INFO record;
    int position = 0;
    // Checked between servers only: a query under way finishes and is applied before the worker
    // stops.
    while (!bStopScan.load()) {
        if (!TakeNextServer(game, queueLength, record, position))
            break;
        ShowScanText("Scanning server " + std::to_string(position) + " of " +
                     std::to_string(queueLength));
        if (record.nPort == 0) {
            DebugOutput(">>>>ERROR? Breaked scanning thread\n");
            break;
        }
        // Asked again on the fresh copy, because the record may have changed since the queue was
        // built. A record that no longer matches is not queried but is still passed on, with
        // `queried` false.
        const bool queried = !run.predicate || run.predicate(record);
        if (queried && g_query)
            g_query(&record, run.settings.timeoutMs);
        ApplyScannedServer(game, record, queried, queueLength);
        PauseAfterServer(run.settings.pauseMs);
    }

    ShowScanText("Waiting for threads to die!");
    // A worker can run out of servers while others are still being started. Waiting here keeps it
    // from lowering g_runningThreads before its own start has been counted.
    g_scanContinueEvent.Wait();
    std::lock_guard<std::mutex> lock(g_threadCountLock);
    // The value returned still includes this worker, so the last one to end returns 1.
    return g_runningThreads--;
}

void Initilize_Rescan2(int game, ServerPredicate predicate)
{
    LogMessage(LOG_OPERATION, "Initilize_Rescan2 func\n");
    if (game < 0 || game >= MAX_GAMES)
        return;
    // The workers hold a reference to this local, which stays valid because they are joined before
    // the function returns.
    SCAN_RUN run;
    run.game = game;
    run.settings = TakeScanSettings();
    run.predicate = std::move(predicate);

    size_t total = 0;
    const size_t queueLength = BuildScanQueue(game, run.predicate, total);
    run.queueLength = queueLength;
    BeginScanProgress(queueLength);
    LogMessage(LOG_MILESTONE, "Prepare to scan %d servers of a total %d.\n",
               static_cast<int>(queueLength), static_cast<int>(total));

    {
        std::lock_guard<std::mutex> lock(g_threadCountLock);
        g_runningThreads = 0;
    }
    {
        std::lock_guard<std::mutex> lock(g_scanLock);
        GameTable[game].ScanIndex = 0;
    }
    // Has to come before the first worker starts, as the event is still set from its creation or
    // from the previous scan.
    g_scanContinueEvent.Reset();

    // No more workers than queued servers: a setting of 20 with 5 servers gives at most 5. An
    // empty queue gives none, and the wait below returns at once.
    const int maxThreads = static_cast<int>(std::min<size_t>(
        static_cast<size_t>(BoundedWorkerCount(run.settings.maxThreads)), queueLength));
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(maxThreads));
    for (int j = 0; j < maxThreads; ++j) {
        try {
            workers.emplace_back([&run] { Get_ServerStatusThread2(run); });
        } catch (const std::system_error&) {
            continue; // the others share its part of the queue
        }
        LogMessage(LOG_MILESTONE, "Thread created! %d", j);
        {
            std::lock_guard<std::mutex> lock(g_threadCountLock);
            ++g_runningThreads;
        }
        SetThreadDebugName(workers.back().native_handle(), "Get_ServerStatusThread2");
    }
    // Set even if some threads could not be created; without it the started workers would never
    // end and the joins would block.
    g_scanContinueEvent.Set();
    LogMessage(LOG_OPERATION, "MAX_THREADS %d, ", BoundedWorkerCount(run.settings.maxThreads));

    AwaitWorkers(workers, maxThreads);

    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    servers.vScanQueue.clear();
}
