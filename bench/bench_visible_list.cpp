// The visible list of a large game: the rebuild walks every record through
// the filter and then sorts by the last sort column; a header click sorts
// alone. Both must stay well under a tenth of a second at 100,000 servers.
#include "browse/ServerSort.h"
#include "browse/VisibleList.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/Records.h"
#include "storage/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kGame = GAME_Q3;

// Names, maps and pings spread like a real master list, so the text sorts
// compare more than the first character.
void FillCollection(int count)
{
    ClearAllServerLists();
    static const char* const kMaps[] = {"q3dm17", "q3tourney2", "q3dm6", "ctf4", "pro-q3dm6"};
    SERVER_INFO r;
    for (int i = 0; i < count; ++i) {
        std::memset(&r, 0, sizeof(r));
        r.cGameIndex = kGame;
        r.dwIP = 0x0A000000u + static_cast<uint32_t>(i);
        r.nPort = 27960;
        const uint32_t mix = static_cast<uint32_t>(i) * 2654435761u;
        char name[64];
        std::snprintf(name, sizeof(name), "^%u%s Server %u", mix % 10, (mix >> 8) % 3 ? "Clan" : "  public", mix % 9973);
        CopyText(r.szServerName, name);
        CopyText(r.szMapName, kMaps[mix % 5]);
        std::snprintf(r.szAddress, sizeof(r.szAddress), "10.%u.%u.%u", (i >> 16) & 255, (i >> 8) & 255, i & 255);
        r.nPlayers = static_cast<int32_t>(mix % 33);
        r.nMaxPlayers = 32;
        r.dwPing = static_cast<int32_t>(mix % 400);
        bool added = false;
        MergeServerRecord(kGame, r, added);
    }
}

void BM_RebuildAndSort(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    FillCollection(count);
    g_currentGame = kGame;
    LastSortColumn = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        g_redrawRunning.store(true);
        RebuildVisibleList(TakeRebuildSnapshot(kGame));
    }
    state.SetItemsProcessed(state.iterations() * count);
    ClearAllServerLists();
}
// Column 11 sorts nothing (the walk alone), 3 the server name (text), 7 the players (a number).
BENCHMARK(BM_RebuildAndSort)->Args({100000, 11})->Args({100000, 3})->Args({100000, 7})->Unit(benchmark::kMillisecond);

void BM_HeaderClickSort(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    FillCollection(count);
    g_currentGame = kGame;
    g_redrawRunning.store(true);
    RebuildVisibleList(TakeRebuildSnapshot(kGame));
    const int column = static_cast<int>(state.range(1));
    for (auto _ : state)
        ClickServerListHeader(column);
    state.SetItemsProcessed(state.iterations() * count);
    ClearAllServerLists();
}
BENCHMARK(BM_HeaderClickSort)->Args({100000, 3})->Args({100000, 7})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
