#pragma once
// The visible list: the entries of a game's vVisible, rebuilt from its
// collection through IsServerVisible on a thread of its own. At most one
// rebuild runs at a time (the redraw flag).
//
// A rebuild reads no setting while it runs: the filter, the sort column and
// its direction are copied when the rebuild is asked for (REBUILD_SNAPSHOT),
// so the user-interface thread may change them meanwhile; the change shows
// with the next rebuild.
#include "browse/ServerFilter.h"

#include <atomic>

// Set while a rebuild runs. Threads about to empty or reload the collections
// wait for it to clear first. Set by whoever starts a rebuild (a single
// compare-and-set), cleared by the rebuild when it ends; atomic, no lock.
extern std::atomic<bool> g_redrawRunning;

// What a rebuild of game `game` reads besides the collection.
struct REBUILD_SNAPSHOT {
    int game = 0;
    SERVER_FILTER filter;
    int sortColumn = 0; // LastSortColumn
    bool sortFlag = false; // that column's ServerListSortAscending flag
};

// The filter and sort state of game `game` (0..8) as they stand, copied under
// SettingsLock() held shared. Any thread may call it.
REBUILD_SNAPSHOT TakeRebuildSnapshot(int game);

// Asks for a rebuild of the current game's list on a new thread; dropped
// (not queued) while one is running. The snapshot is taken here.
void InitilizeRedrawServerListThread();

// The rebuild itself: empties the view and vVisible, appends every record of
// the snapshot's game that passes its filter, sorts them by its column (not
// when the collection is empty), sets the view's row count and clears the
// redraw flag. Its caller must have set the flag.
void RebuildVisibleList(const REBUILD_SNAPSHOT& snapshot);

// Returns once no rebuild runs (polled every 300 ms); for threads about to
// empty, reload or save the collections.
void WaitForRebuildToEnd();

// Rebuilds game `game` on the calling thread without overlapping a rebuild
// thread: waits for the redraw flag to clear, then holds it for the rebuild,
// with a snapshot taken once it holds the flag.
void RebuildVisibleListExclusive(int game);

// Lends the rebuild and the filter to the refresh pipeline (scan/ListRebuild.h),
// lists the servers masters add as they come, and keeps the selected server's
// player and rule rows. Once at start-up, before the first refresh.
void ConnectVisibleList();
