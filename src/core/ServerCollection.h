#pragma once
// One game's servers: the records (vServers, nIndex == position), the rows of
// the server list (vVisible) and the scan queue (vScanQueue).
//
// Every access goes through `lock`: a record is copied out and written back
// whole under it, so no reader ever sees a half-written record.
//
// Who touches a game's collection (GameServers(game)):
// - vServers: appended by the refresh thread (master merge, list download)
//   and by the user-interface thread (list load, added servers); records are
//   written back by the scan workers and the user-interface thread (a
//   refreshed or joined server); read by all of these and the rebuild thread.
//   Emptied only by the user-interface thread when no refresh or rebuild
//   runs (bRefreshRunning, g_redrawRunning).
// - vVisible: replaced by the rebuild thread, by sorts and by the search
//   (user-interface thread), appended to by AddServerRow for each new server
//   (refresh thread during a master merge, user-interface thread for an added
//   address); read by the list view. Replacing or appending it takes
//   `rowLock` first, then `lock`.
// - vScanQueue: built and cleared by the refresh thread in Initilize_Rescan2,
//   read by the scan workers (under the scan lock as well). The endpoint
// index keeps the first record of each (dwIP, nPort) so that merging tens of
// thousands of master entries stays linear.
//
// Prefer the helpers below to touching vServers directly. The index catches
// up by itself with records appended or removed behind its back, but a record
// whose dwIP or nPort is changed in place is only re-indexed by WriteBackLocked.
#include "core/ServerInfo.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

struct SERVER_REF {
    int32_t nIndex;
    int8_t cGameIndex;
};
static_assert(sizeof(SERVER_REF) == 8);

struct SERVER_COLLECTION {
    mutable std::mutex lock;
    // Held (without `lock`) while a row is appended to vVisible and announced
    // to the list view, so the view's rows come in vVisible's order.
    std::mutex rowLock;
    std::vector<SERVER_INFO> vServers;
    std::vector<SERVER_REF> vVisible;
    std::vector<SERVER_REF> vScanQueue;

    // The following helpers expect `lock` to be held by the caller.

    // Appends `server` with nIndex set to its position; returns that position.
    int32_t AppendLocked(const SERVER_INFO& server)
    {
        int32_t index = static_cast<int32_t>(vServers.size());
        vServers.push_back(server);
        vServers.back().nIndex = index;
        return index;
    }

    // nIndex of the first record with the same dwIP and nPort, else -1.
    int32_t FindLocked(const SERVER_INFO& probe) const
    {
        SyncIndexLocked();
        int32_t index = LookUp(probe);
        if (index >= 0 && !SameServer(vServers[static_cast<size_t>(index)], probe)) {
            // The record under this key was changed in place: start over.
            RebuildIndexLocked();
            index = LookUp(probe);
        }
        return index;
    }

    // Whole-record copy of record `nIndex`; false (and `out` untouched) when out of range.
    bool CopyOutLocked(int32_t nIndex, SERVER_INFO& out) const
    {
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= vServers.size())
            return false;
        std::memcpy(&out, &vServers[static_cast<size_t>(nIndex)], sizeof(SERVER_INFO));
        return true;
    }

    // Writes a record back at its nIndex; false when the index is out of range.
    bool WriteBackLocked(const SERVER_INFO& server)
    {
        if (server.nIndex < 0 || static_cast<size_t>(server.nIndex) >= vServers.size())
            return false;
        SERVER_INFO& stored = vServers[static_cast<size_t>(server.nIndex)];
        bool keyChanged = !SameServer(stored, server);
        stored = server;
        if (keyChanged)
            RebuildIndexLocked();
        return true;
    }

    void ClearLocked()
    {
        vServers.clear();
        vVisible.clear();
        vScanQueue.clear();
        m_byEndpoint.clear();
        m_indexed = 0;
    }

private:
    static uint64_t EndpointKey(const SERVER_INFO& s)
    {
        return (static_cast<uint64_t>(s.dwIP) << 32) | static_cast<uint32_t>(s.nPort);
    }

    int32_t LookUp(const SERVER_INFO& probe) const
    {
        auto it = m_byEndpoint.find(EndpointKey(probe));
        return it == m_byEndpoint.end() ? -1 : it->second;
    }

    // Indexes the records appended since the last call; starts over when
    // records disappeared without ClearLocked.
    void SyncIndexLocked() const
    {
        if (m_indexed > vServers.size()) {
            m_byEndpoint.clear();
            m_indexed = 0;
        }
        for (; m_indexed < vServers.size(); ++m_indexed)
            m_byEndpoint.emplace(EndpointKey(vServers[m_indexed]),
                                 static_cast<int32_t>(m_indexed)); // keeps the first match
    }

    void RebuildIndexLocked() const
    {
        m_byEndpoint.clear();
        m_indexed = 0;
        SyncIndexLocked();
    }

    mutable std::unordered_map<uint64_t, int32_t> m_byEndpoint;
    mutable size_t m_indexed = 0; // records of vServers covered by m_byEndpoint
};
