/*
 * Asks the window manager to hide, show and activate another client's window, and reads the
 * properties that tell whether it is minimised. Each entry point takes the shared connection,
 * turns away window id 0 and keeps an X11ErrorTrap alive around its requests. The state is read
 * from the window itself, while changes go out as requests whose effect is not awaited, so a state
 * read right after one may still be the old one.
 */
#include "platform/X11GameWindow.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

constexpr long kNetWmStateAdd = 1;
constexpr long kSourcePager = 2; // a request on the user's behalf, honoured over focus stealing rules

Atom AtomNamed(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

bool HasNetWmState(Display* display, Window window, Atom wanted)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, AtomNamed(display, "_NET_WM_STATE"), 0, 1024, False,
                           XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            // Xlib hands over format 32 data as an array of long, which is eight bytes an item on
            // 64-bit Linux, so reading it as 32-bit integers would go wrong.
            const unsigned long* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count && !found; ++i)
                found = atoms[i] == wanted;
        }
        XFree(data);
    }
    return found;
}

bool IsIconic(Display* display, Window window)
{
    const Atom wmState = AtomNamed(display, "WM_STATE");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool iconic = false;
    // WM_STATE serves as both the property's name and its type. Its first item is the state and
    // the second the icon window, so one item is enough here.
    if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count,
                           &remaining, &data) == Success &&
        data) {
        if (type == wmState && format == 32 && count >= 1)
            iconic = reinterpret_cast<const unsigned long*>(data)[0] == IconicState;
        XFree(data);
    }
    return iconic;
}

// A message to the window manager about `window`, as EWMH asks: to the root,
// for the substructure redirect the window manager holds.
void SendToWindowManager(Display* display, Window window, const char* type, long a, long b = 0,
                         long c = 0)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomNamed(display, type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    // In a _NET_WM_STATE message the source follows the action and the two properties.
    event.xclient.data.l[3] = kSourcePager;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

bool IsX11WindowMinimized(X11WindowId window)
{
    Display* display = X11Display();
    if (!display || window == 0)
        return false;
    X11ErrorTrap trap(display); // the game may have closed since it was found
    // The second test covers window managers that set WM_STATE but not the EWMH hidden state.
    return HasNetWmState(display, window, AtomNamed(display, "_NET_WM_STATE_HIDDEN")) ||
           IsIconic(display, window);
}

void MinimizeX11Window(X11WindowId window)
{
    Display* display = X11Display();
    if (!display || window == 0)
        return;
    X11ErrorTrap trap(display);
    // Xlib sends the request to the root of the given screen, so the screen number has to be
    // passed along.
    XIconifyWindow(display, window, DefaultScreen(display));
}

void RestoreX11WindowMaximized(X11WindowId window)
{
    Display* display = X11Display();
    if (!display || window == 0)
        return;
    X11ErrorTrap trap(display);
    // Without a window manager nobody answers the messages: mapping shows it.
    XMapRaised(display, window);
    // One message can add two states, so both directions of maximising travel together.
    SendToWindowManager(display, window, "_NET_WM_STATE", kNetWmStateAdd,
                        static_cast<long>(AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_VERT")),
                        static_cast<long>(AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_HORZ")));
    // data.l[0] is the source for this message (EWMH): the user's own request.
    SendToWindowManager(display, window, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime);
}
