#pragma once
// The operations on the nine games' server collections: add, find, copy out,
// write back, list rows and clear. Every one takes the collection's lock for
// exactly its own step; none calls the UI port while holding it.
#include "core/ServerCollection.h"
#include "core/ServerInfo.h"

#include <cstdint>
#include <functional>

// Adds `host`:`port` to game `game` unless it is known already (same dwIP and
// nPort; every unresolvable name counts as dwIP 0). A known record only gets
// bFavorite turned on when `favorite` is set. A new record gets a list row,
// and the game's new record count is reported.
// Returns the record's nIndex; -1 for an empty host or a game outside 0..8.
int32_t AddServer(int game, const char* host, int32_t port, bool favorite);

// Appends `record` to game `game` unless a record with the same dwIP and
// nPort is there already; one locked step. Sets record.nIndex and returns
// it (the known record's nIndex when nothing was added); `added` tells which.
// Adds no list row. -1 for a game outside 0..8.
int32_t MergeServerRecord(int game, SERVER_INFO& record, bool& added);

// Makes room for `more` records of game `game` before a batch of merges, so
// that appending them never moves the records while the lock is held.
void ReserveServerRecords(int game, size_t more);

// nIndex of the first record of game `game` with the probe's dwIP and nPort, else -1.
int32_t FindServer(int game, const SERVER_INFO& probe);

// Appends {nIndex, cGameIndex} of `server` to game `game`'s vVisible and
// reports the added row.
void AddServerRow(int game, const SERVER_INFO& server);

// nIndex shown in row `row` of the current game's list; -1 (logged) when out of range.
int32_t GetServerInfoByListIndex(int32_t row);

// Copy of the current game's record shown in row `row`; all zero (logged)
// when the row or its index is out of range. The list heads in the copy
// still belong to the stored record: never free them through the copy.
SERVER_INFO Get_ServerInfoByIndex(int32_t row);

// Whole-record copy of record `nIndex` of game `game`; false when out of range.
bool CopyServerOut(int game, int32_t nIndex, SERVER_INFO& out);

// Writes `server` back whole at its nIndex in game `game`; false when out of range.
bool WriteServerBack(int game, const SERVER_INFO& server);

// Applies `change` to record `nIndex` of game `game` in place, under the
// collection's lock, so fields a worker wrote meanwhile (its lists above all)
// are kept. False when out of range. `change` must not change dwIP or nPort.
bool UpdateServerRecord(int game, int32_t nIndex, const std::function<void(SERVER_INFO&)>& change);

// Number of records of game `game` (0 for a game outside 0..8).
size_t ServerRecordCount(int game);

// Empties the records, rows and scan queues of all nine games and sets each
// ServerCount to 0. Player and rule lists still attached to records are not
// released (copies handed out may still point at them).
void ClearAllServerLists();
