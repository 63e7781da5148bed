#pragma once
// Top-level windows of the X11 desktop, found by title.
#include <string>

// True when a top-level window titled `title` exists (ASCII case ignored, as
// window titles are compared on the desktop the settings come from). The
// managed windows come from the root's _NET_CLIENT_LIST, else the root's
// children; the title from _NET_WM_NAME, else WM_NAME. Without $DISPLAY or a
// connection (Wayland without XWayland, tests) there is no window: false.
bool TopLevelWindowExists(const std::string& title);

// The same search on the program's own X11 connection (X11Connection.h), for
// acting on the window: its id, or 0 when there is none or no connection.
using X11WindowId = unsigned long;
X11WindowId FindTopLevelWindow(const std::string& title);

// Replaces the lookup (tests run without a display); null restores it.
using WindowLookup = bool (*)(const std::string& title);
void SetWindowLookupForTesting(WindowLookup lookup);
