// Country lookup: conversion of the full DB-IP CSV, loading of the converted
// table, and lookups of random addresses on one core.
//
// Uses the CSV the build copies beside the executables (or $VLTR_COUNTRY_CSV).
#include "landivo/Landivo.h"
#include "landivo/LandivoTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string CsvPath()
{
    if (const char* path = std::getenv("VLTR_COUNTRY_CSV"); path && *path)
        return path;
    char exe[4096];
    ssize_t length = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string folder = length > 0 ? std::string(exe, static_cast<size_t>(length)) : std::string("./x");
    return folder.substr(0, folder.rfind('/')) + "/" LANDIVO_CSV_NAME;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const std::string& Csv()
{
    static const std::string csv = ReadFile(CsvPath());
    return csv;
}

const std::string& TableImage()
{
    static const std::string image = ConvertCountryCsv(Csv());
    return image;
}

// A scratch folder holding a link to the CSV, used as the library's data and user folder.
const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/vltr-bench-XXXXXX";
        std::string made = ::mkdtemp(pattern) ? pattern : "/tmp";
        ::symlink(CsvPath().c_str(), (made + "/" LANDIVO_CSV_NAME).c_str());
        ::setenv("VALTORIN_USER_DIR", (made + "/user/").c_str(), 1);
        return made;
    }();
    return folder;
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

bool HaveData(benchmark::State& state)
{
    if (Csv().empty()) {
        state.SkipWithError(("no country data at " + CsvPath() + " (run scripts/setup and build)").c_str());
        return false;
    }
    return true;
}

std::unique_ptr<LandivoTable> LoadImage(const std::string& image)
{
    std::string error;
    return LandivoTable::Load(image, error);
}

std::vector<uint32_t> RandomAddresses()
{
    std::mt19937 random(42);
    std::vector<uint32_t> addresses(1 << 20);
    for (uint32_t& address : addresses)
        address = static_cast<uint32_t>(random());
    return addresses;
}

} // namespace

// Resident memory the loaded table adds to the process.
static void BM_TableResidentMemory(benchmark::State& state)
{
    if (!HaveData(state))
        return;
    const std::string& image = TableImage();
    long added = 0;
    for (auto _ : state) {
        // Hand freed pages back first, so the table's arrays cannot hide in
        // pages the conversion above left resident.
        ::malloc_trim(0);
        long before = ResidentKilobytes();
        std::unique_ptr<LandivoTable> table = LoadImage(image);
        // Touch every page the lookups may use.
        for (uint32_t ip = 0; ip < 0xFFFF0000u; ip += 0x1000)
            benchmark::DoNotOptimize(table->Lookup(ip));
        added = ResidentKilobytes() - before;
    }
    state.counters["rss_added_bytes"] = static_cast<double>(added) * 1024;
    state.counters["table_heap_bytes"] = static_cast<double>(LoadImage(image)->MemoryBytes());
}
BENCHMARK(BM_TableResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Parsing, clipping and packing the whole CSV in memory.
static void BM_ConvertCsvInMemory(benchmark::State& state)
{
    if (!HaveData(state))
        return;
    LandivoConvertStats stats;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertCountryCsv(Csv(), &stats));
    state.counters["rows"] = static_cast<double>(stats.rows);
    state.counters["table_bytes"] = static_cast<double>(TableImage().size());
}
BENCHMARK(BM_ConvertCsvInMemory)->Unit(benchmark::kMillisecond);

// What start-up pays when the table is stale: read the CSV, convert, write the table to disk.
static void BM_ConvertDatabaseFile(benchmark::State& state)
{
    if (!HaveData(state))
        return;
    LDV_SetPath(ScratchFolder().c_str());
    const std::string table = ScratchFolder() + "/" LANDIVO_TABLE_NAME;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(table.c_str());
        state.ResumeTiming();
        if (fnConvertDatabase() != LANDIVO_CONVERTED)
            state.SkipWithError("conversion failed");
    }
}
BENCHMARK(BM_ConvertDatabaseFile)->Unit(benchmark::kMillisecond);

// Reading the table file and checking it (what fnLandivoInit does, less keeping it).
static void BM_LoadTable(benchmark::State& state)
{
    if (!HaveData(state))
        return;
    LDV_SetPath(ScratchFolder().c_str());
    fnConvertDatabase();
    const std::string path = ScratchFolder() + "/" LANDIVO_TABLE_NAME;
    size_t ranges = 0, bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<LandivoTable> table = LoadImage(ReadFile(path));
        if (!table) {
            state.SkipWithError("table did not load");
            break;
        }
        ranges = table->RangeCount();
        bytes = table->MemoryBytes();
    }
    state.counters["ranges"] = static_cast<double>(ranges);
    state.counters["table_heap_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMillisecond);

static void BM_LookupTable(benchmark::State& state)
{
    if (!HaveData(state))
        return;
    std::unique_ptr<LandivoTable> table = LoadImage(TableImage());
    const std::vector<uint32_t> addresses = RandomAddresses();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->Lookup(addresses[i]));
        i = (i + 1) & (addresses.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupTable);

// The exported call, with the name, code, index and range text the callers get.
static void BM_LookupExported(benchmark::State& state)
{
    if (!HaveData(state))
        return;
    LDV_SetPath(ScratchFolder().c_str());
    fnConvertDatabase();
    fnLandivoInit();
    const std::vector<uint32_t> addresses = RandomAddresses();
    size_t i = 0;
    uint32_t index = 0;
    char scratch[60];
    char code[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(fnLandivo2(addresses[i], &index, scratch, code));
        i = (i + 1) & (addresses.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupExported);

BENCHMARK_MAIN();
