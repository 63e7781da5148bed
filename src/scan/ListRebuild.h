#pragma once
// What a refresh asks of the list the user sees. The visible list (its filter,
// its sort and its rebuild thread) sits above the scan, so the program lends
// its functions to the scan once at start-up (ConnectVisibleList). Without
// them a filtered refresh rescans every server and nothing is rebuilt, which
// is all a headless refresh needs.
#include "scan/ScanScheduler.h"

struct LIST_REBUILD_HOOKS {
    // The servers a filtered refresh of the game rescans, as the filter
    // stands when it is asked.
    ServerPredicate (*visibleServers)(int game) = nullptr;
    // Asks for a rebuild of the current game's list on a thread of its own.
    void (*requestRebuild)() = nullptr;
    // Rebuilds the game's list on the calling thread, never beside a rebuild thread.
    void (*rebuildNow)(int game) = nullptr;
    // Returns once no rebuild runs.
    void (*waitForRebuild)() = nullptr;
};

// Set at start-up, before any refresh runs; read by refresh and stop threads.
void SetListRebuildHooks(const LIST_REBUILD_HOOKS& hooks);
const LIST_REBUILD_HOOKS& ListRebuildHooks();
