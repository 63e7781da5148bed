#include "launch/Minimizer.h"

#include "core/EventLog.h"
#include "launch/ScreenMode.h"
#include "platform/X11Click.h"
#include "platform/X11GameWindow.h"
#include "storage/Settings.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The game's mode, taken the first time it is hidden and kept for the run.
DisplayMode g_gameDisplayMode;

X11WindowId FindGameWindow()
{
    const std::string names(AppSettings.WindowNames,
                            ::strnlen(AppSettings.WindowNames, sizeof(AppSettings.WindowNames)));
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find_first_of(";|", start);
        if (end == std::string::npos)
            end = names.size();
        if (end > start)
            if (X11WindowId window = FindTopLevelWindow(names.substr(start, end - start)))
                return window;
        start = end + 1;
    }
    return 0;
}

// X11 has no way for one client to stop another's input; the window is only
// minimised, so it can still take keys if it keeps the focus.
void NoteNoInputDisabling()
{
    static bool noted = false;
    if (!noted)
        LogMessage(LOG_OPERATION, "Minimizer: the game's input cannot be disabled on X11");
    noted = true;
}

void ShowGame(X11WindowId game)
{
    if (AppSettings.RestoreDisplayMode)
        ApplyDisplayMode(g_gameDisplayMode);
    NoteNoInputDisabling();
    RestoreX11WindowMaximized(game);
}

void HideGame(X11WindowId game)
{
    if (g_gameDisplayMode.width == 0)
        g_gameDisplayMode = DetectScreenMode();
    MinimizeX11Window(game);
    NoteNoInputDisabling();
    if (AppSettings.RestoreDisplayMode)
        ApplyDisplayMode(StartupDisplayMode());
}

} // namespace

void ToggleGameWindow()
{
    const X11WindowId game = FindGameWindow();
    if (game == 0) {
        ApplyDisplayMode(StartupDisplayMode());
        return;
    }
    if (IsX11WindowMinimized(game))
        ShowGame(game);
    else
        HideGame(game);
    // The click lands on whatever is under the pointer now, so the window
    // that came to the front takes the input.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ClickX11AtCursor();
}

void ForgetGameDisplayMode()
{
    g_gameDisplayMode = {};
}
