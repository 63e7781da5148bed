// A whole game refreshed headless: the same pipeline the window runs (master
// or list download, scan, list rebuild), then every server with its state.
#include "browse/VisibleList.h"
#include "core/GameTable.h"
#include "platform/Event.h"
#include "core/ServerCollection.h"
#include "scan/RefreshPipeline.h"
#include "scan/ScanEngine.h"
#include "scan/ScanStop.h"
#include "storage/Settings.h"
#include "tools/query/Commands.h"
#include "tools/query/ExitCodes.h"
#include "tools/query/HeadlessEngine.h"
#include "tools/query/HeadlessProgress.h"
#include "tools/query/MasterSource.h"
#include "tools/query/ServerReport.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct RefreshSummary {
    size_t servers = 0;
    size_t answered = 0;
    size_t dead = 0;
    long long wallMs = 0;
    long long scanMs = 0; // the scan phase alone (after the master phase)
    SCAN_COUNTS counts;   // the in-flight engine's (zero after the worker threads)
};

void ApplyOverrides(const QueryOptions& options)
{
    if (options.threads)
        AppSettings.MaxScanThreads = *options.threads;
    if (options.pauseMs)
        AppSettings.ScanPause = *options.pauseMs;
    if (options.timeoutMs) {
        AppSettings.SocketTimeoutSeconds = *options.timeoutMs / 1000;
        AppSettings.SocketTimeoutUseconds = *options.timeoutMs % 1000;
    }
    if (options.engine)
        AppSettings.ScanEngine = *options.engine;
    if (options.inFlight)
        AppSettings.ScanInFlight = *options.inFlight;
    if (options.rate)
        AppSettings.ScanRate = *options.rate;
    if (options.retries)
        AppSettings.ScanRetries = *options.retries;
}

// Runs the refresh on this thread; with a stop time, a watcher presses
// "stop" then, unless the refresh ended first.
void RunPipeline(const QueryOptions& options)
{
    Event finished;
    std::thread watcher;
    if (options.stopAfterMs) {
        watcher = std::thread([&finished, delay = *options.stopAfterMs] {
            if (!finished.WaitFor(std::chrono::milliseconds(delay)))
                StopScanningThread();
        });
    }
    GetServerList(REFRESH_FULL);
    finished.Set();
    if (watcher.joinable())
        watcher.join();
    // The rebuild the refresh asked for at its start may still be running.
    while (g_redrawRunning.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Visits game `game`'s records in place, under the collection's lock (the
// refresh has ended): a copy of every record, or the report's whole text,
// would count in the tool's memory as if the refresh needed it.
template <class Visit>
void ForEachServer(int game, Visit visit)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    for (const SERVER_INFO& s : servers.vServers)
        visit(s);
}

RefreshSummary Summarise(int game, long long wallMs, long long scanMs)
{
    RefreshSummary summary;
    summary.wallMs = wallMs;
    summary.scanMs = scanMs;
    summary.counts = LastScanCounts();
    ForEachServer(game, [&summary](const SERVER_INFO& s) {
        ++summary.servers;
        if (s.bAnswered)
            ++summary.answered;
        else if (s.cFailures > 0)
            ++summary.dead;
    });
    return summary;
}

std::string SummaryJson(const RefreshSummary& summary)
{
    return "{\"servers\":" + std::to_string(summary.servers) +
           ",\"answered\":" + std::to_string(summary.answered) +
           ",\"dead\":" + std::to_string(summary.dead) +
           ",\"wall_ms\":" + std::to_string(summary.wallMs) +
           ",\"scan_ms\":" + std::to_string(summary.scanMs) +
           ",\"sent\":" + std::to_string(summary.counts.sent) +
           ",\"recovered\":" + std::to_string(summary.counts.recovered) +
           ",\"unmatched\":" + std::to_string(summary.counts.unmatched) +
           ",\"rate\":" + std::to_string(summary.counts.rate) + "}";
}

// The servers as the last refresh left them, its summary, and with --repeat
// the summary of every refresh in turn.
void PrintJson(int game, const std::vector<RefreshSummary>& runs)
{
    std::fputs("{\"servers\":[", stdout);
    bool first = true;
    ForEachServer(game, [&first](const SERVER_INFO& s) {
        if (!first)
            std::fputs(",\n", stdout);
        first = false;
        std::fputs(FormatRecordJson(s).c_str(), stdout);
    });
    std::string out = "],\n\"summary\":" + SummaryJson(runs.back());
    if (runs.size() > 1) {
        out += ",\n\"refreshes\":[";
        for (size_t i = 0; i < runs.size(); ++i)
            out += (i ? "," : "") + SummaryJson(runs[i]);
        out += "]";
    }
    out += "}\n";
    std::fputs(out.c_str(), stdout);
}

void PrintText(int game, const RefreshSummary& summary)
{
    ForEachServer(game, [](const SERVER_INFO& s) { std::fputs(FormatRecordLine(s).c_str(), stdout); });
    std::printf("servers: %zu, answered: %zu, dead: %zu, wall time: %lld ms\n", summary.servers,
                summary.answered, summary.dead, summary.wallMs);
}

} // namespace

int RunRefresh(const QueryOptions& options)
{
    int game = -1;
    if (!PrepareGameAndMaster(options, game))
        return EXIT_BAD_ARGUMENTS;
    ApplyOverrides(options);
    g_currentGame = static_cast<GameIndex>(game);

    auto milliseconds = [](auto duration) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    };
    // Later refreshes of one run know what the earlier ones learnt, as a
    // second refresh in the window does.
    std::vector<RefreshSummary> runs;
    for (int run = 0; run < options.repeat.value_or(1); ++run) {
        HeadlessProgress progress;
        const auto started = std::chrono::steady_clock::now();
        RunPipeline(options);
        const auto ended = std::chrono::steady_clock::now();
        progress.Finish();
        const auto scanStarted = progress.ScanStarted();
        const long long scanMs =
            scanStarted.time_since_epoch().count() == 0 ? 0 : milliseconds(ended - scanStarted);
        runs.push_back(Summarise(game, milliseconds(ended - started), scanMs));
    }

    const RefreshSummary& summary = runs.back();
    if (options.json)
        PrintJson(game, runs);
    else
        PrintText(game, summary);
    if (summary.answered == 0)
        std::fprintf(stderr, "valtorin-query: no server of %s answered\n", MasterName(game).c_str());
    return summary.answered > 0 ? EXIT_ANSWERED : EXIT_NO_ANSWER;
}
