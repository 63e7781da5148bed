#pragma once
// Hiding and showing another program's top-level window (the game's) through
// the window manager, on the program's X11 connection (X11Connection.h).
// Every call does nothing, or answers false, without a connection.
#include "platform/X11Windows.h"

// Minimised: the window manager marks it hidden (_NET_WM_STATE_HIDDEN), or
// the window itself is in the iconic state (WM_STATE).
bool IsX11WindowMinimized(X11WindowId window);

// Asks the window manager to minimise the window.
void MinimizeX11Window(X11WindowId window);

// Brings the window back maximised and makes it the active window.
void RestoreX11WindowMaximized(X11WindowId window);
