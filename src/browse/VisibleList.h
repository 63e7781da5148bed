#pragma once
// The visible list: the entries of a game's vVisible, rebuilt from its
// collection through IsServerVisible on a thread of its own. At most one
// rebuild runs at a time (the redraw flag).
#include "core/GameTable.h"

#include <atomic>

// Set while a rebuild runs. Threads about to empty or reload the collections
// wait for it to clear first.
extern std::atomic<bool> g_redrawRunning;

// Asks for a rebuild of the current game's list on a new thread; dropped
// (not queued) while one is running.
void InitilizeRedrawServerListThread();

// The rebuild itself: empties the view and vVisible, appends every record of
// the game that passes the filter, sorts them by LastSortColumn (not when the
// collection is empty), sets the view's row count and clears the redraw
// flag. Its caller must have set the flag.
void RebuildVisibleList(GAME_INFO& game);

// Returns once no rebuild runs (polled every 300 ms); for threads about to
// empty, reload or save the collections.
void WaitForRebuildToEnd();

// Rebuilds on the calling thread without overlapping a rebuild thread: waits
// for the redraw flag to clear, then holds it for the rebuild.
void RebuildVisibleListExclusive(GAME_INFO& game);

// Lends the rebuild and the filter to the refresh pipeline (scan/ListRebuild.h),
// lists the servers masters add as they come, and keeps the selected server's
// player and rule rows. Once at start-up, before the first refresh.
void ConnectVisibleList();
