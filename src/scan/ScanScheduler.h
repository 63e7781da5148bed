#pragma once
// The scan: every server of one game (or every one the filter shows) is
// queried by a pool of worker threads that take the game's queue entries one
// at a time and write each answer back into the collection. One scan runs at
// a time; the refresh thread runs it and blocks until it is over.
//
// A scan reads no setting while it runs: what it needs is copied when it
// starts (SCAN_SETTINGS, and the filter inside the predicate), so the options
// dialog may change or reset the settings meanwhile; the change applies from
// the next scan.
#include "protocol/QueryReceivers.h"
#include "core/ServerInfo.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Queries one private record copy in place (Q3_QueryServer, or
// Q4_QueryServer with its form bound), without receivers, waiting at most
// `timeoutMs` for the answer.
using ScanQueryFn = std::function<int(SERVER_INFO* record, int timeoutMs)>;
// Which records a scan of the shown servers takes: IsServerVisible with a
// filter copied when the scan starts. Called by several workers at once.
using ServerPredicate = std::function<bool(const SERVER_INFO& record)>;

// The most workers one scan starts, whatever "MaxScanThreads" says.
inline constexpr int SCAN_MAX_WORKERS = 256;
// Workers are awaited in batches of this many, each batch with its log lines.
inline constexpr int SCAN_WAIT_BATCH = 64;

// What a scan reads of the settings.
struct SCAN_SETTINGS {
    int32_t maxThreads = 0; // "MaxScanThreads" as set; bounded to 1..256 when workers start
    int32_t pauseMs = 0;    // "ScanPause", brought into 0..1000
    int32_t timeoutMs = 0;  // the socket time-out each query waits
    int32_t engine = 0;     // "ScanEngine": SCAN_ENGINE_THREADS or SCAN_ENGINE_IN_FLIGHT
    int32_t inFlight = 0;   // "ScanInFlight": most queries outstanding (in-flight engine)
    int32_t rate = 0;       // "ScanRate": most requests per second (in-flight engine)
    int32_t retries = 0;    // "ScanRetries": further tries of a silent server (in-flight engine)
};

inline constexpr int32_t SCAN_ENGINE_THREADS = 0;
inline constexpr int32_t SCAN_ENGINE_IN_FLIGHT = 1;

// The scan settings as they stand, copied under SettingsLock() held shared.
SCAN_SETTINGS TakeScanSettings();

// One scan as its workers see it, fixed before the first of them starts.
struct SCAN_RUN {
    int game = 0;
    size_t queueLength = 0;
    SCAN_SETTINGS settings;
    ServerPredicate predicate; // empty: every queued record is queried
};

// Names the query and the receiver called after each server (with its
// nIndex; null for none). With `showProgress` the scan drives the progress
// bar and the scan line through the engine events. Called by the refresh thread
// before Initilize_Rescan2; the workers only read them.
void SetScanCallbacks(ScanQueryFn query, ServerUpdatedFn afterEach, bool showProgress);

// Fills game `game`'s scan queue with every record the predicate accepts
// (all without one) and returns its length; `total` gets the record count.
size_t BuildScanQueue(int game, const ServerPredicate& predicate, size_t& total);

// Scans game `game`: takes the scan settings (TakeScanSettings), queues every
// record the predicate accepts (all without one), starts min(MaxScanThreads
// bounded to 1..256, queue length) workers, and returns once every one of
// them has ended. The queue is empty again afterwards. Workers pause
// ScanPause ms after each server.
void Initilize_Rescan2(int game, ServerPredicate predicate);

// One worker's body; returns the number of running workers it saw before it
// counted itself out (its exit code).
int Get_ServerStatusThread2(const SCAN_RUN& run);
