// Merging a master's list into a collection that already holds as many
// records (half of the list known, half new), read from full reply datagrams
// of 196 entries each as the masters send them. The cost must grow in step
// with the list, not with list x collection.
#include "core/GameTable.h"
#include "protocol/MasterQuery.h"
#include "protocol/Records.h"
#include "core/ServerCollection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kEntriesPerDatagram = 196;

uint32_t AddressOf(int i)
{
    return 0x0A000000u + static_cast<uint32_t>(i);
}

std::vector<std::string> MasterDatagrams(int first, int count)
{
    std::vector<std::string> datagrams;
    for (int start = 0; start < count; start += kEntriesPerDatagram) {
        std::string bytes = std::string("\xFF\xFF\xFF\xFF", 4) + "getserversResponse";
        for (int i = start; i < count && i < start + kEntriesPerDatagram; ++i) {
            uint32_t ip = AddressOf(first + i);
            const char entry[7] = {'\\', static_cast<char>(ip >> 24), static_cast<char>(ip >> 16),
                                   static_cast<char>(ip >> 8), static_cast<char>(ip),
                                   static_cast<char>(27960 >> 8), static_cast<char>(27960 & 0xFF)};
            bytes.append(entry, sizeof(entry));
        }
        if (start + kEntriesPerDatagram >= count)
            bytes.append("\\EOT\0\0\0", 7);
        datagrams.push_back(std::move(bytes));
    }
    return datagrams;
}

std::vector<SERVER_INFO> KnownRecords(int count)
{
    std::vector<SERVER_INFO> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SERVER_INFO& r = records[static_cast<size_t>(i)];
        std::memset(&r, 0, sizeof(r));
        r.dwIP = AddressOf(i);
        r.nPort = 27960;
        r.cGameIndex = GAME_ET;
    }
    return records;
}

void BM_MergeMasterList(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const std::vector<SERVER_INFO> known = KnownRecords(size);
    // The list overlaps the collection by half.
    const std::vector<std::string> datagrams = MasterDatagrams(size / 2, size);
    SERVER_INFO probe;
    std::memset(&probe, 0, sizeof(probe));

    for (auto _ : state) {
        state.PauseTiming();
        ClearAllServerLists();
        {
            SERVER_COLLECTION& servers = GameServers(GAME_ET);
            std::lock_guard<std::mutex> guard(servers.lock);
            for (const SERVER_INFO& r : known)
                servers.AppendLocked(r);
        }
        FindServer(GAME_ET, probe); // indexes the known records before the clock runs
        state.ResumeTiming();

        int32_t added = 0;
        for (const std::string& d : datagrams)
            added += Q3_ParseServers(d.data(), static_cast<int32_t>(d.size()), GAME_ET);
        benchmark::DoNotOptimize(added);
        if (added != size - size / 2) {
            state.SkipWithError("unexpected number of new servers");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * size);
    ClearAllServerLists();
}
BENCHMARK(BM_MergeMasterList)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
