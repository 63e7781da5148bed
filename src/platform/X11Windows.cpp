/*
 * Finds a window by title, going through the listed windows and stopping at the first match.
 * FindOnDisplay does the search for two routes: TopLevelWindowExists opens a connection of its own
 * for each lookup and closes it afterwards, while FindTopLevelWindow uses the shared one and
 * leaves it open. A function stored in g_lookupOverride replaces the first route only.
 */
#include "platform/X11Windows.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <atomic>
#include <cstdlib>
#include <strings.h>
#include <vector>

// Xlib's macros (None, Bool, Status, ...) stay inside this file.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::atomic<WindowLookup> g_lookupOverride{nullptr};

std::vector<Window> ClientWindows(Display* display, Window root)
{
    std::vector<Window> windows;
    // True asks only for an atom that already exists. If nobody has interned the name, no window
    // can carry the property, and the result is 0.
    Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", True);
    if (clientList != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so up to 65536 window ids are read.
        if (XGetWindowProperty(display, root, clientList, 0, 1L << 16, False, XA_WINDOW, &type,
                               &format, &count, &remaining, &data) == Success &&
            data) {
            if (type == XA_WINDOW && format == 32) {
                // Format-32 properties come back as an array of long.
                const unsigned long* ids = reinterpret_cast<const unsigned long*>(data);
                windows.assign(ids, ids + count);
            }
            XFree(data);
        }
    }
    // A client list that exists but is empty leads here too.
    if (windows.empty()) {
        // No EWMH window manager: the root's children are the top-level windows.
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // A root without children gives a null array and a count of 0, which leaves the list
        // empty.
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
            windows.assign(children, children + count);
            if (children)
                XFree(children);
        }
    }
    return windows;
}

// A _NET_WM_NAME of the right type decides alone, even when it differs from the title; WM_NAME is
// read only when that property is missing or of another type.
bool TitleMatches(Display* display, Window window, Atom netWmName, Atom utf8, const std::string& title)
{
    bool match = false;
    if (netWmName != 0 && utf8 != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format,
                               &count, &remaining, &data) == Success &&
            data) {
            // Format 8 makes count a number of bytes. Comparing it with the title's size first
            // keeps "Game" from matching a window called "Game 2".
            bool found = type == utf8 && format == 8;
            if (found)
                match = count == title.size() &&
                        ::strncasecmp(reinterpret_cast<char*>(data), title.c_str(), count) == 0;
            XFree(data);
            if (found)
                return match;
        }
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        match = ::strcasecmp(name, title.c_str()) == 0;
        XFree(name);
    }
    return match;
}

Window FindOnDisplay(Display* display, const std::string& title)
{
    X11ErrorTrap trap(display); // a listed window may be gone by the time we read it
    Window root = DefaultRootWindow(display);
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", True);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    for (Window window : ClientWindows(display, root))
        if (TitleMatches(display, window, netWmName, utf8, title))
            return window;
    return 0;
}

bool LookUpOnDisplay(const std::string& title)
{
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName)
        return false;
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return false;
    const bool found = FindOnDisplay(display, title) != 0;
    // The trap inside FindOnDisplay has ended by now, so its last XSync ran while the connection
    // was still open.
    XCloseDisplay(display);
    return found;
}

} // namespace

bool TopLevelWindowExists(const std::string& title)
{
    // Loaded once, so the pointer tested is also the one called, even if another thread replaces
    // it in between.
    if (WindowLookup lookup = g_lookupOverride.load())
        return lookup(title);
    return LookUpOnDisplay(title);
}

void SetWindowLookupForTesting(WindowLookup lookup)
{
    g_lookupOverride.store(lookup);
}

X11WindowId FindTopLevelWindow(const std::string& title)
{
    Display* display = X11Display();
    return display ? FindOnDisplay(display, title) : 0;
}
