#include "browse/VisibleList.h"

#include "browse/ServerSort.h"
#include "core/EventLog.h"
#include "core/SettingsLock.h"
#include "core/UiPort.h"
#include "platform/System.h"
#include "protocol/ServerCollection.h"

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
    UiPort* ui = CurrentUiPort();
    if (ui)
        ui->SetServerListItemCount(0);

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
    if (ui)
        ui->SetServerListItemCount(static_cast<int>(length));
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
