#pragma once
// Hands the window toolkit's X11 connection to the desktop pieces (hotkey,
// game window, display modes) when the program runs on X11, and logs which
// kind of desktop it found.

void ConnectDesktopSession();

// True on a Wayland session without an X11 connection of ours, where global
// keys go through the desktop portal.
bool IsWaylandSession();
