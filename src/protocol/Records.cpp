/*
 * Stores server records per game and guards each collection with its own mutex. A record lives in
 * vServers under its nIndex, and a row in vVisible refers to it by that index, so a row lookup
 * goes through both. A new server passes from AddServer into vServers and then through
 * AddServerRow into vVisible, while MergeServerRecord stores the record alone. UI events are
 * reported after lock is released, and rowLock is taken before lock where both are needed.
 */
#include "protocol/Records.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "core/EngineEvents.h"
#include "platform/System.h"
#include "protocol/HostResolve.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsGame(int game)
{
    return game >= 0 && game < MAX_GAMES;
}

SERVER_INFO ZeroRecord()
{
    SERVER_INFO record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

} // namespace

int32_t AddServer(int game, const char* host, int32_t port, bool favorite)
{
    if (!host || !host[0] || !IsGame(game))
        return -1;

    SERVER_INFO record = ZeroRecord();
    record.cGameIndex = static_cast<int8_t>(game);
    CopyText(record.szAddress, host);
    // The name lookup may take seconds: never under the lock.
    record.dwIP = ResolveHost(host, std::to_string(port).c_str());
    record.nPort = port;

    SERVER_COLLECTION& servers = GameServers(game);
    size_t count;
    {
        // Lookup and append share one locked step, so two threads adding the same address cannot
        // both find it missing and store it twice.
        std::lock_guard<std::mutex> guard(servers.lock);
        int32_t known = servers.FindLocked(record);
        if (known >= 0) {
            if (favorite)
                servers.vServers[static_cast<size_t>(known)].bFavorite = 1;
            return known;
        }
        record.dwPing = PING_NO_ANSWER;
        record.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
        record.bNew = 1;
        record.bFavorite = favorite ? 1 : 0;
        record.nIndex = servers.AppendLocked(record);
        // The size is read while the lock is held, because another thread may append as soon as it
        // is released.
        count = servers.vServers.size();
    }
    // AddServerRow takes the lock itself and a std::mutex cannot be locked twice by one thread, so
    // this call must stay outside the block above.
    AddServerRow(game, record);
    // The game's node shows the new count now, not after the next refresh.
    ReportEngineEvent([&](EngineEvents& events) { events.ServerCountChanged(game, static_cast<int>(count)); });
    return record.nIndex;
}

int32_t MergeServerRecord(int game, SERVER_INFO& record, bool& added)
{
    added = false;
    if (!IsGame(game))
        return -1;
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    int32_t known = servers.FindLocked(record);
    if (known >= 0) {
        record.nIndex = known;
        return known;
    }
    record.nIndex = servers.AppendLocked(record);
    added = true;
    return record.nIndex;
}

void ReserveServerRecords(int game, size_t more)
{
    if (!IsGame(game) || more == 0)
        return;
    SERVER_COLLECTION& servers = GameServers(game);
    size_t wanted = 0;
    {
        std::lock_guard<std::mutex> guard(servers.lock);
        // With 100 records, capacity 120 and 50 more expected, only 20 slots are free, so wanted
        // becomes 150.
        if (servers.vServers.capacity() - servers.vServers.size() >= more)
            return;
        wanted = servers.vServers.size() + more;
    }
    // Megabytes of new storage are slow to touch the first time: they are
    // allocated and zeroed here, so the lock (which the list view waits for)
    // covers only the copy.
    std::vector<SERVER_INFO> grown(wanted);
    {
        std::lock_guard<std::mutex> guard(servers.lock);
        const size_t count = servers.vServers.size();
        // Records may have been added between the two locked steps: 130 still fit into 150, but
        // copying 160 would write past the end of grown.
        if (count > grown.size())
            return; // outgrown meanwhile: appends take their usual course
        std::copy(servers.vServers.begin(), servers.vServers.end(), grown.begin());
        // Shrinking drops the unused elements but keeps the capacity, so appends up to it do not
        // reallocate. The swap leaves old pointers and references into vServers pointing at
        // storage about to be freed, so records must be reached again by nIndex.
        grown.resize(count);
        servers.vServers.swap(grown);
    }
    // The old storage is released here, outside the lock.
}

int32_t FindServer(int game, const SERVER_INFO& probe)
{
    if (!IsGame(game))
        return -1;
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    return servers.FindLocked(probe);
}

void AddServerRow(int game, const SERVER_INFO& server)
{
    if (!IsGame(game))
        return;
    SERVER_COLLECTION& servers = GameServers(game);
    // rowLock stays held through the report, so two threads adding rows to one game report them in
    // the order they were appended; lock covers only the append.
    std::lock_guard<std::mutex> rowGuard(servers.rowLock);
    {
        std::lock_guard<std::mutex> guard(servers.lock);
        servers.vVisible.push_back({server.nIndex, server.cGameIndex});
    }
    ReportEngineEvent([&](EngineEvents& events) { events.ServerAdded(game, server.nIndex); });
}

namespace {

// nIndex of visible row `row`, -1 when out of range; `lock` held.
int32_t VisibleIndexLocked(const SERVER_COLLECTION& servers, int32_t row)
{
    if (row < 0 || static_cast<size_t>(row) >= servers.vVisible.size())
        return -1;
    return servers.vVisible[static_cast<size_t>(row)].nIndex;
}

void LogListIndexError()
{
    LogMessage(LOG_INTERNAL, "Error at GetServerInfoByListIndex out of vector scope!");
}

} // namespace

int32_t GetServerInfoByListIndex(int32_t row)
{
    int32_t nIndex = -1;
    // Read once, so the range check and the lookup use the same game even if the selection changes
    // meanwhile.
    int game = g_currentGame;
    if (IsGame(game)) {
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        nIndex = VisibleIndexLocked(servers, row);
    }
    if (nIndex < 0)
        LogListIndexError();
    return nIndex;
}

SERVER_INFO Get_ServerInfoByIndex(int32_t row)
{
    SERVER_INFO copy = ZeroRecord();
    int32_t nIndex = -1;
    bool copied = false;
    int game = g_currentGame;
    if (IsGame(game)) {
        // Row and record are looked up in one locked step, so a clear in
        // between cannot pair a row with some other record.
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        nIndex = VisibleIndexLocked(servers, row);
        copied = servers.CopyOutLocked(nIndex, copy);
    }
    if (nIndex < 0)
        LogListIndexError();
    // Also reached when the row exists but its nIndex is outside the collection; then only this
    // message is logged.
    if (!copied)
        LogMessage(LOG_INTERNAL,
                   "<<<<<<< Error at Get_ServerInfoByIndex out of vector scope! >>>>>>>>");
    return copy;
}

bool CopyServerOut(int game, int32_t nIndex, SERVER_INFO& out)
{
    if (!IsGame(game))
        return false;
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    return servers.CopyOutLocked(nIndex, out);
}

// The whole record is replaced, so changes stored since the caller took its copy are lost;
// UpdateServerRecord avoids that by changing the record in place.
bool WriteServerBack(int game, const SERVER_INFO& server)
{
    if (!IsGame(game))
        return false;
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    return servers.WriteBackLocked(server);
}

bool UpdateServerRecord(int game, int32_t nIndex, const std::function<void(SERVER_INFO&)>& change)
{
    if (!IsGame(game))
        return false;
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= servers.vServers.size())
        return false;
    // The callback gets the stored record itself with the lock held. It must not call a function
    // here that locks the same game, and must not keep the reference, which a later append or swap
    // can invalidate.
    change(servers.vServers[static_cast<size_t>(nIndex)]);
    return true;
}

size_t ServerRecordCount(int game)
{
    if (!IsGame(game))
        return 0;
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    return servers.vServers.size();
}

void ClearAllServerLists()
{
    // One game's lock is held at a time, so other threads can see some games emptied and others
    // not yet.
    for (int game = 0; game < MAX_GAMES; ++game) {
        std::string notice(FieldText(GameTable[game].GameName));
        notice += " - CLEAN UP SERVERLIST\n";
        DebugOutput(notice.c_str());
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> guard(servers.lock);
        GameTable[game].ServerCount = 0;
        servers.ClearLocked();
    }
}
