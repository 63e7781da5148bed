#pragma once
// Windows titled like games, made by a client of their own on a test's X
// server, and what a test can see of them from outside: mapped or not, and
// their size.
#include <functional>
#include <string>

struct _XDisplay; // Xlib's Display, without Xlib's macros before gtest

class FakeGameWindows {
public:
    using Window = unsigned long; // an X window id

    explicit FakeGameWindows(const std::string& display);
    ~FakeGameWindows();
    FakeGameWindows(const FakeGameWindows&) = delete;
    FakeGameWindows& operator=(const FakeGameWindows&) = delete;

    bool Connected() const { return m_display != nullptr; }

    // A 200x150 top-level window with both WM_NAME and _NET_WM_NAME set,
    // shown, and managed by the window manager when there is one.
    Window Open(const std::string& title);

    bool Viewable(Window window);
    int Width(Window window);

private:
    _XDisplay* m_display = nullptr;
};

// Polls `condition` for up to five seconds: window managers act asynchronously.
bool WaitUntil(const std::function<bool()>& condition);
