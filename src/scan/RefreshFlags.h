#pragma once
// Requests and states shared by the refresh pipeline, the scan workers, the
// shutdown and the commands that must not run during a refresh.
#include <atomic>

extern std::atomic<bool> bRefreshRunning; // a refresh thread is working
extern std::atomic<bool> bCancelRefresh;  // the running refresh is asked to stop
extern std::atomic<bool> bStopScan;       // the scan workers are asked to stop
