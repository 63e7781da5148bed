#pragma once
// The ordered end of the program: the window hides at once, and a worker
// waits for a running refresh and list rebuild, saves everything and then
// hands back to the GUI thread, which destroys the window.
#include <functional>

// Forgets the selected server, asks the scan and the refresh to stop and
// starts ShutdownWorker on its own thread; `destroyWindow` is called from
// that thread once everything is saved (it must post, not block).
void ExitApplication(std::function<void()> destroyWindow);

// The worker's body. Returns at once (0) when a stop or another shutdown is
// under way; otherwise waits for the refresh ("CloseEvent") and a running
// rebuild, saves the server lists, empties them, saves the settings and
// calls `destroyWindow`. Returns 0.
int ShutdownWorker(const std::function<void()>& destroyWindow);

// What hiding to the tray saves: the server lists, the buddy list (then
// released until the window comes back) and the settings (the collections
// stay loaded).
void SaveForTray();
