/*
 * Reads, logs and switches the X11 display mode, and keeps the mode recorded at start-up for later
 * restoring. Until RecordStartupDisplayMode runs, StartupDisplayMode returns the
 * default-constructed value.
 */
#include "launch/ScreenMode.h"

#include "core/EventLog.h"
#include "platform/X11DisplayModes.h"

namespace {
DisplayMode g_startupMode;
}

DisplayMode DetectScreenMode()
{
    DisplayMode mode;
    if (!ReadX11DisplayMode(mode)) {
        // A failed read yields an empty mode, not a partly filled one.
        LogMessage(LOG_SYSCALL, "Screen resolution not available: no X11 display with RandR");
        return {};
    }
    LogMessage(LOG_MILESTONE, "Screen resolution detected: %d x %d @ %d", mode.width, mode.height,
               mode.refresh);
    return mode;
}

bool ApplyDisplayMode(const DisplayMode& mode)
{
    return ApplyX11DisplayMode(mode);
}

void RecordStartupDisplayMode()
{
    g_startupMode = DetectScreenMode();
}

const DisplayMode& StartupDisplayMode()
{
    return g_startupMode;
}
