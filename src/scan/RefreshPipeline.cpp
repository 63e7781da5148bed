/*
 * Runs one refresh on the calling thread: it claims bRefreshRunning, installs the game's query
 * functions, learns the addresses, scans and reports the outcome. The query functions have to be
 * installed before RunScan, because the scan uses whatever was set last. CloseEvent is reset after
 * the flag is claimed and set after the flag is cleared, so every exit past the claim has to do
 * both. bCancelRefresh is looked at only once the scan has returned.
 */
#include "scan/RefreshPipeline.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/SettingsLock.h"
#include "core/EngineEvents.h"
#include "fetch/Fetchwell.h"
#include "protocol/EtqwList.h"
#include "protocol/MasterQuery.h"
#include "protocol/Q3Query.h"
#include "protocol/Q4Query.h"
#include "protocol/Records.h"
#include "scan/ListRebuild.h"
#include "scan/RefreshFlags.h"
#include "scan/ScanEngine.h"
#include "scan/ScanScheduler.h"
#include "scan/ThreadNames.h"
#include "storage/Settings.h"

#include <shared_mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {

// The filter is the one that stands when the scan starts: the user may click
// in the filter tree while it runs.
ServerPredicate PredicateForMode(int game, int mode)
{
    // An empty predicate makes the scan take every record, so a full refresh and a missing hook
    // lead to the same scan.
    if (mode != REFRESH_FILTERED || !ListRebuildHooks().visibleServers)
        return nullptr;
    return ListRebuildHooks().visibleServers(game);
}

// Installs both ways of asking, the blocking query for the worker threads and the request with its
// reply steps for the in-flight engine, because the engine is chosen only later, in RunScan.
void ScanWithIdtech4(Idtech4Form form)
{
    SetScanCallbacks(
        [form](SERVER_INFO* record, int timeoutMs) {
            return Q4_QueryServer(record, timeoutMs, {}, {}, form);
        },
        Q4_Receivers().onServerUpdated, true);
    SCAN_PROTOCOL protocol;
    // The length is passed explicitly, so the copy does not end at a zero byte.
    protocol.request.assign(reinterpret_cast<const char*>(Q4_REQUEST), Q4_REQUEST_SIZE);
    protocol.begin = [](SERVER_INFO& record) { Q4_BeginQuery(record); };
    protocol.applyReply = [form](SERVER_INFO& record, const char* reply, int32_t length, int32_t pingMs) {
        Q4_ApplyReply(record, reply, length, pingMs, {}, {}, form);
    };
    SetScanProtocol(std::move(protocol));
}

void ScanWithQuake3(int game)
{
    SetScanCallbacks(
        [](SERVER_INFO* record, int timeoutMs) { return Q3_QueryServer(record, timeoutMs); },
        Q3_Receivers().onServerUpdated, true);
    SCAN_PROTOCOL protocol;
    protocol.request = std::string(Q3_RequestFor(game));
    protocol.begin = [](SERVER_INFO& record) { Q3_BeginQuery(record); };
    protocol.applyReply = [](SERVER_INFO& record, const char* reply, int32_t length, int32_t pingMs) {
        Q3_ApplyReply(record, reply, length, pingMs);
    };
    SetScanProtocol(std::move(protocol));
}

// False when the list could not be downloaded: nothing is scanned then.
bool RefreshQuakeWars(const GAME_INFO& info, int mode)
{
    FWL_SetPath(g_szUserDataFolder);
    if (Fetchwell(info.MasterServer, ETQW_LIST_FILE, nullptr) != FWL_OK)
        return false;
    LoadEtqwServerList();
    ScanWithIdtech4(Idtech4Form::QuakeWars);
    RunScan(GAME_ETQW, PredicateForMode(GAME_ETQW, mode));
    return true;
}

void RefreshQuake4(int mode)
{
    ScanWithIdtech4(Idtech4Form::Quake4);
    // Only a full refresh asks the master; a filtered one scans the records already held.
    if (mode == REFRESH_FULL)
        Q4_GetServers(GAME_Q4, CurrentSocketTimeoutMs());
    RunScan(GAME_Q4, PredicateForMode(GAME_Q4, mode));
}

// The master waits as set now; the options may change them meanwhile.
MASTER_WAIT TakeMasterWait()
{
    // The value is copied out so that the lock is not held while the master is being queried.
    std::shared_lock lock(SettingsLock());
    MASTER_WAIT wait;
    wait.graceMs = AppSettings.MasterGrace;
    return wait;
}

void RefreshQuake3Family(int game, int mode)
{
    ScanWithQuake3(game);
    if (mode == REFRESH_FULL)
        Q3_GetServersWithWait(game, TakeMasterWait(), nullptr);
    RunScan(game, PredicateForMode(game, mode));
}

void ReportRefreshEnded(int game, RefreshOutcome outcome)
{
    ReportEngineEvent([&](EngineEvents& events) { events.RefreshEnded(game, outcome); });
}

// Steps common to every way a refresh that got going ends.
void EndRefresh(int game, RefreshOutcome outcome)
{
    ReportRefreshEnded(game, outcome);
    LogMessage(LOG_OPERATION, "executing GetServerList done");
    // Last: whoever waits for the refresh to end finds all of the above done.
    bRefreshRunning.store(false);
    CloseEvent().Set();
}

} // namespace

void GetServerList(int mode)
{
    // Read once, since the current game may change while this runs; the whole refresh stays with
    // this one, and later steps compare against g_currentGame again before touching the visible
    // list.
    const int game = g_currentGame;
    if (game < 0 || game >= MAX_GAMES)
        return;
    // The game's names and master as they stand now; the options may change them meanwhile.
    const GAME_INFO info = GameSettingsSnapshot(game);
    const char* gameName = info.GameName;

    ReportEngineEvent([&](EngineEvents& events) { events.RefreshStarted(game); });
    LogMessage(LOG_OPERATION, "executing GetServerList");
    if (game == g_currentGame && ListRebuildHooks().requestRebuild)
        ListRebuildHooks().requestRebuild();

    bool idle = false;
    // Test and claim are one atomic step, so of two threads arriving together only one finds false
    // and goes on.
    if (!bRefreshRunning.compare_exchange_strong(idle, true))
        return; // the running refresh restores the buttons when it ends
    // Done only by the thread that won the claim. A losing call that reset the event would leave
    // waiters blocked if the winner had already set it.
    CloseEvent().Reset();
    SetStatus(8, "Receiving %s servers...", gameName);

    bool listed = true;
    switch (game) {
    case GAME_ETQW:
        listed = RefreshQuakeWars(info, mode);
        break;
    case GAME_Q4:
        RefreshQuake4(mode);
        break;
    default:
        RefreshQuake3Family(game, mode);
        break;
    }
    if (!listed) {
        SetStatus(8, "Error receiving %s servers... UNSUCCESSFULL!", gameName);
        EndRefresh(game, RefreshOutcome::Failed);
        return;
    }
    const int serverCount = GameTable[game].ServerCount;
    ReportEngineEvent([&](EngineEvents& events) { events.ServerCountChanged(game, serverCount); });

    // A cancelled refresh keeps what was scanned so far but skips the final status and the list
    // rebuild.
    if (bCancelRefresh.load()) {
        bCancelRefresh.store(false);
        // Logged before the event is set: whoever waits on it finds the line there.
        LogMessage(LOG_OPERATION, "cancel GetServerList <<<<<");
        ReportRefreshEnded(game, RefreshOutcome::Cancelled);
        bRefreshRunning.store(false);
        CloseEvent().Set();
        return;
    }

    RefreshOutcome outcome = RefreshOutcome::Failed;
    // Judged by the records held, not by the answers: a scan in which every server stayed silent
    // still counts as done.
    if (ServerRecordCount(game) == 0) {
        SetStatus(8, "Error receiving %s servers... UNSUCCESSFULL!", gameName);
    } else {
        outcome = RefreshOutcome::Done;
        SetStatus(8, "Receiving %s servers... DONE!", gameName);
        // Rebuilt on this thread and before EndRefresh, so whoever waits on CloseEvent also finds
        // the rebuild finished. It is skipped when another game has become current meanwhile.
        if (game == g_currentGame && ListRebuildHooks().rebuildNow)
            ListRebuildHooks().rebuildNow(game);
        // A cancel that arrived after the check above is too late for this refresh and is dropped
        // here, so it does not carry over to the next.
        bCancelRefresh.store(false);
    }
    EndRefresh(game, outcome);
}

void StartGetServerList(int mode)
{
    try {
        std::thread refresh(GetServerList, mode);
        // Named before detach, because the thread object gives up its handle there.
        SetThreadDebugName(refresh.native_handle(), "GetServerList");
        // Nobody joins this thread; its end is seen through CloseEvent. Destroying the object
        // while still joinable would terminate the program.
        refresh.detach();
    } catch (const std::system_error& error) {
        // Nothing needs undoing here, since bRefreshRunning is claimed only inside the new thread.
        LogMessage(LOG_SYSCALL, "CreateThread failed (%d)\n", error.code().value());
    }
}
