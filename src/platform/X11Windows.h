#pragma once
// Top-level windows of the X11 desktop, found by title.
#include <string>

// True when a top-level window titled `title` exists (ASCII case ignored, as
// window titles are compared on the desktop the settings come from). The
// managed windows come from the root's _NET_CLIENT_LIST, else the root's
// children; the title from _NET_WM_NAME, else WM_NAME. Without $DISPLAY or a
// connection (Wayland without XWayland, tests) there is no window: false.
bool TopLevelWindowExists(const std::string& title);

// Replaces the lookup (tests run without a display); null restores it.
using WindowLookup = bool (*)(const std::string& title);
void SetWindowLookupForTesting(WindowLookup lookup);
