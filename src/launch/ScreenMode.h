#pragma once
// The desktop's display mode: read and logged, switched, and the one the
// program found at start, which the minimizer goes back to.
#include "platform/DisplayMode.h"

// The primary monitor's current mode, logged as "Screen resolution detected:
// W x H @ R". All zero when there is no X11 desktop.
DisplayMode DetectScreenMode();

// Switches to `mode` when the display offers it; true when it was switched.
// Nothing is stored as the user's default: an X11 desktop keeps that in its
// own settings.
bool ApplyDisplayMode(const DisplayMode& mode);

// Start-up records the mode it finds; the minimizer restores it.
void RecordStartupDisplayMode();
const DisplayMode& StartupDisplayMode();
