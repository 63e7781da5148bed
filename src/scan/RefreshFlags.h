#pragma once
// Requests and states shared by the refresh pipeline, the scan workers, the
// shutdown and the commands that must not run during a refresh.
#include "platform/Event.h"

#include <atomic>

extern std::atomic<bool> bRefreshRunning; // a refresh thread is working
extern std::atomic<bool> bCancelRefresh;  // the running refresh is asked to stop
extern std::atomic<bool> bStopScan;       // the scan workers are asked to stop

// Set while a scan stop or the shutdown is under way; the second of the two
// to arrive leaves the work to the first.
extern std::atomic<bool> bStopOrShutdownInProgress;

// "CloseEvent": clear while a refresh runs, set otherwise (manual reset,
// initially set). The stop and the shutdown wait on it.
Event& CloseEvent();
