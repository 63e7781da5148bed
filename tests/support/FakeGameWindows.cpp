/*
 * Opens one X connection for the object's lifetime and uses it to create windows and query their
 * state. Open passes the connection to Xlib unchecked, so callers test Connected() first. It then
 * polls Viewable through WaitUntil, because mapping may complete later.
 */
#include "support/FakeGameWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

FakeGameWindows::FakeGameWindows(const std::string& display)
    : m_display(XOpenDisplay(display.c_str()))
{
}

FakeGameWindows::~FakeGameWindows()
{
    if (m_display)
        XCloseDisplay(m_display);
}

FakeGameWindows::Window FakeGameWindows::Open(const std::string& title)
{
    Window window =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 10, 10, 200, 150, 0, 0, 0);
    XStoreName(m_display, window, title.c_str());
    // Format 8 means the length counts bytes, so a UTF-8 title passes its byte size.
    XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False),
                    XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XMapWindow(m_display, window);
    XSync(m_display, False);
    WaitUntil([&] { return Viewable(window); });
    return window;
}

bool FakeGameWindows::Viewable(Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

int FakeGameWindows::Width(Window window)
{
    XWindowAttributes attributes{};
    // A failed query gives 0, which no real X window has as its width.
    return XGetWindowAttributes(m_display, window, &attributes) ? attributes.width : 0;
}

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        // Checked after the condition, so the condition runs at least once.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
