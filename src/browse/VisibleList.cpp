#include "browse/VisibleList.h"

#include "browse/PlayerList.h"
#include "browse/ServerFilter.h"
#include "browse/ServerSort.h"
#include "core/EngineEvents.h"
#include "core/EventLog.h"
#include "core/ServerCollection.h"
#include "core/SettingsLock.h"
#include "platform/System.h"
#include "protocol/QueryReceivers.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "scan/ListRebuild.h"

#include <cerrno>
#include <chrono>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <vector>

std::atomic<bool> g_redrawRunning{false};

namespace {

// How often a waiting thread looks at the redraw flag again.
constexpr auto kRedrawPoll = std::chrono::milliseconds(300);

} // namespace

REBUILD_SNAPSHOT TakeRebuildSnapshot(int game)
{
    REBUILD_SNAPSHOT snapshot;
    snapshot.game = game;
    std::shared_lock lock(SettingsLock());
    snapshot.filter = ServerFilterOf(GameTable[game], AppSettings);
    snapshot.sortColumn = LastSortColumn;
    snapshot.sortFlag = ServerListSortFlag(LastSortColumn);
    return snapshot;
}

void RebuildVisibleList(const REBUILD_SNAPSHOT& snapshot)
{
    const int game = snapshot.game;
    ReportEngineEvent([&](EngineEvents& events) { events.VisibleListChanged(game, 0); });

    SERVER_COLLECTION& servers = GameServers(snapshot.game);
    std::vector<SERVER_REF> visible;
    size_t count;
    {
        std::lock_guard<std::mutex> rows(servers.rowLock);
        std::lock_guard<std::mutex> lock(servers.lock);
        servers.vVisible.clear();
        count = servers.vServers.size();
    }
    // Each record is copied under the lock and tested outside it, so scan
    // workers are held up for one copy at a time, never for the whole walk.
    SERVER_INFO copy;
    for (size_t i = 0; i < count; ++i) {
        {
            std::lock_guard<std::mutex> lock(servers.lock);
            if (!servers.CopyOutLocked(static_cast<int32_t>(i), copy))
                break; // the collection was emptied meanwhile
        }
        if (IsServerVisible(copy, snapshot.filter))
            visible.push_back({copy.nIndex, copy.cGameIndex});
    }
    {
        // rowLock: a sort running on the user-interface thread swaps in its
        // result first, so it cannot overwrite this list.
        std::lock_guard<std::mutex> rows(servers.rowLock);
        std::lock_guard<std::mutex> lock(servers.lock);
        servers.vVisible = std::move(visible);
    }
    if (count > 0)
        SortVisibleListAs(servers, snapshot.sortColumn, snapshot.sortFlag);
    size_t length;
    {
        std::lock_guard<std::mutex> lock(servers.lock);
        length = servers.vVisible.size();
    }
    ReportEngineEvent([&](EngineEvents& events) { events.VisibleListChanged(game, static_cast<int>(length)); });
    g_redrawRunning.store(false);
}

void WaitForRebuildToEnd()
{
    while (g_redrawRunning.load())
        std::this_thread::sleep_for(kRedrawPoll);
}

void RebuildVisibleListExclusive(int game)
{
    bool expected = false;
    while (!g_redrawRunning.compare_exchange_weak(expected, true)) {
        expected = false;
        std::this_thread::sleep_for(kRedrawPoll);
    }
    RebuildVisibleList(TakeRebuildSnapshot(game));
}

void InitilizeRedrawServerListThread()
{
    LogMessage(LOG_OPERATION, "executing InitilizeRedrawServerListThread");
    const int current = g_currentGame;
    if (current < 0 || current >= MAX_GAMES)
        return;
    bool expected = false;
    if (g_redrawRunning.compare_exchange_strong(expected, true)) {
        try {
            std::thread([snapshot = TakeRebuildSnapshot(current)] {
                SetCurrentThreadName("RebuildVisible");
                RebuildVisibleList(snapshot);
            }).detach();
        } catch (const std::system_error& error) {
            LogMessage(LOG_SYSCALL, "CreateThread failed (%d)\n", error.code().value());
            g_redrawRunning.store(false);
        }
    }
    LogMessage(LOG_OPERATION, "executing InitilizeRedrawServerListThread done");
}

namespace {

// A master merge added a server: its row comes at once, not at the rebuild.
void ListAddedServer(int game, SERVER_INFO* server)
{
    if (server)
        AddServerRow(game, *server);
}

// What a filtered refresh of `game` rescans: the servers the filter shows as
// it stands when the scan starts.
ServerPredicate VisibleServers(int game)
{
    return [filter = TakeServerFilter(game)](const SERVER_INFO& record) {
        return IsServerVisible(record, filter);
    };
}

} // namespace

void ConnectVisibleList()
{
    LIST_REBUILD_HOOKS hooks;
    hooks.visibleServers = VisibleServers;
    hooks.requestRebuild = InitilizeRedrawServerListThread;
    hooks.rebuildNow = RebuildVisibleListExclusive;
    hooks.waitForRebuild = WaitForRebuildToEnd;
    SetListRebuildHooks(hooks);
    SetServerAddedReceiver(ListAddedServer);
    SetServerDetailsReceivers([](PLAYER_INFO* players) { FillPlayerList(players); },
                              [](SERVER_RULES* rules) { FillRuleList(rules); });
}
