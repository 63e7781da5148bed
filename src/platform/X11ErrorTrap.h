#pragma once
// Collects the X errors of the requests made while it lives, instead of
// Xlib's default handler ending the program (a window that closed meanwhile,
// a key another client holds). Not thread-safe: Xlib's handler is global, and
// the desktop pieces run on the user-interface thread.
#include <X11/Xlib.h>

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap(); // syncs, so the errors of our requests are in before the handler goes back
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to answer everything sent so far; then tells
    // whether any request failed (with that error code, if given).
    bool Failed();
    bool Failed(unsigned char errorCode);

private:
    Display* m_display;
    XErrorHandler m_previous;
};
