#pragma once
// Requests and states shared by the refresh pipeline, the scan workers, the
// shutdown and the commands that must not run during a refresh.
//
// All are atomic (or an event with its own mutex); none is guarded by a lock,
// and a test-and-set is always one atomic operation.
#include "platform/Event.h"

#include <atomic>

// A refresh thread is working. Set by the refresh thread itself (one
// compare-and-set, so a second refresh only clears the views) and cleared by
// it at its end, before CloseEvent is set. Read by the user-interface thread
// (commands refused during a refresh), the stop thread and the shutdown.
extern std::atomic<bool> bRefreshRunning;

// The running refresh is asked to stop. Set by the stop thread and the
// shutdown; read and cleared by the refresh thread as it ends, and cleared
// by the stop thread and the shutdown once they are done.
extern std::atomic<bool> bCancelRefresh;

// The scan workers are asked to stop after their current server. Set by the
// stop thread and the shutdown, read by every worker before it takes the
// next server, cleared by the stop thread and the shutdown once the refresh
// has ended.
extern std::atomic<bool> bStopScan;

// Set while a scan stop or the shutdown is under way; the second of the two
// to arrive leaves the work to the first (one exchange).
extern std::atomic<bool> bStopOrShutdownInProgress;

// "CloseEvent": clear while a refresh runs, set otherwise (manual reset,
// initially set). Reset and set by the refresh thread; the stop and the
// shutdown wait on it.
Event& CloseEvent();
