// Downloads of a 10 MB file from the loopback HTTP server through
// libFetchwell: throughput, and the process's peak resident size, which stays
// far below the file's size because the data streams to disk.
#include "fetch/Fetchwell.h"
#include "tools/httpd/HttpServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

// Decimal megabytes: 10,000,000 bytes.
constexpr uint64_t kFileSize = 10 * 1000 * 1000;

// Gives the highest resident size since the process started; it never goes down again.
double PeakRssMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

struct Setup {
    httpd::HttpServer server;
    std::string folder;

    Setup()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vltr-bench-fetch-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so the string holds the real folder name
        // afterwards.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        server.Route("/length", httpd::Generated(kFileSize));
        server.Route("/chunked", httpd::Generated(kFileSize, httpd::Framing::Chunked));
        if (!server.Start() || !FWL_SetPath(folder.c_str()))
            std::abort();
    }
    ~Setup()
    {
        // The server stops before its folder is deleted; the error_code overload then keeps a
        // failed removal from throwing out of the destructor.
        server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Built on the first call and shared by all three benchmarks, so server start-up falls outside
// their timed loops.
Setup& Shared()
{
    static Setup setup;
    return setup;
}

void Download(benchmark::State& state, const char* route, bool withSink)
{
    Setup& setup = Shared();
    const std::string url = setup.server.Url(route);
    int lastPosition = -1;
    FWL_ProgressSink sink{};
    sink.context = &lastPosition;
    // A lambda without captures converts to a plain function pointer, so lastPosition is reached
    // through context.
    sink.setPosition = [](void* context, int position) { *static_cast<int*>(context) = position; };

    const double rssBefore = PeakRssMegabytes();
    for (auto _ : state) {
        int result = Fetchwell(url.c_str(), "download.bin", withSink ? &sink : nullptr);
        // The size check also catches a download that reports success but is short.
        if (result != FWL_OK || std::filesystem::file_size(setup.folder + "/download.bin") != kFileSize) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
    // The peak covers the whole process, so a later benchmark shows growth only where it exceeds
    // every earlier one; 0 is normal.
    state.counters["rss_growth_MB"] = PeakRssMegabytes() - rssBefore;
    if (withSink)
        state.counters["last_position"] = lastPosition;
}

void BM_Download10MB(benchmark::State& state) { Download(state, "/length", true); }
void BM_Download10MBChunked(benchmark::State& state) { Download(state, "/chunked", true); }
void BM_Download10MBNoSink(benchmark::State& state) { Download(state, "/length", false); }

} // namespace

// Wall time is used because CPU time would miss the waits for the server and the disk.
BENCHMARK(BM_Download10MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download10MBChunked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download10MBNoSink)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
