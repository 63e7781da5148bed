#pragma once
// The X11 connection the desktop pieces (hotkey grab, game window, display
// modes, synthetic click) work on. The window toolkit hands over its own
// connection when it runs on X11; without one (Wayland without XWayland, the
// offscreen platform) every desktop call fails cleanly.

struct _XDisplay; // Xlib's Display, without Xlib's macros in every includer

void UseX11Display(_XDisplay* display); // null: no X11 desktop
_XDisplay* X11Display();
