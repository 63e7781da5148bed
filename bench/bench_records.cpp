// Merging a master's worth of addresses into one game's collection: every
// AddServer looks the address up first, so the lookup must stay cheap as the
// collection grows.
#include "core/GameTable.h"
#include "protocol/Records.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Times adding many distinct servers to one game's collection, and looking servers up in a
// collection already full. Both benchmarks use the same generated 10.x.y.z addresses and the same
// process-wide lists, so each clears those lists when it ends and leaves nothing to the next.
std::vector<std::string> DistinctAddresses(int count)
{
    std::vector<std::string> hosts;
    hosts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        hosts.push_back("10." + std::to_string((i >> 16) & 255) + "." +
                        std::to_string((i >> 8) & 255) + "." + std::to_string(i & 255));
    return hosts;
}

void BM_AddServerDistinct(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> hosts = DistinctAddresses(count);
    for (auto _ : state) {
        // Without this, passes after the first would add only addresses already present. The
        // clearing is part of the measured time.
        ClearAllServerLists();
        for (const std::string& host : hosts)
            benchmark::DoNotOptimize(AddServer(GAME_ET, host.c_str(), 27960, false));
    }
    state.SetItemsProcessed(state.iterations() * count);
    ClearAllServerLists();
}
BENCHMARK(BM_AddServerDistinct)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_FindServerInFullCollection(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ClearAllServerLists();
    for (const std::string& host : DistinctAddresses(count))
        AddServer(GAME_ET, host.c_str(), 27960, false);
    SERVER_INFO probe;
    std::memset(&probe, 0, sizeof(probe));
    probe.nPort = 27960;
    uint32_t i = 0;
    for (auto _ : state) {
        // The number matches the dotted form made above: i = 49999 gives 0x0A00C34F, which is
        // 10.0.195.79. The remainder keeps the probe within the addresses that were added.
        probe.dwIP = 0x0A000000u + (i++ % static_cast<uint32_t>(count));
        benchmark::DoNotOptimize(FindServer(GAME_ET, probe));
    }
    state.SetItemsProcessed(state.iterations());
    ClearAllServerLists();
}
BENCHMARK(BM_FindServerInFullCollection)->Arg(50000);

} // namespace

BENCHMARK_MAIN();
