#pragma once
// The primary monitor's display mode through XRandR.
#include "platform/DisplayMode.h"

// The current mode; false without an X11 connection or RandR.
bool ReadX11DisplayMode(DisplayMode& mode);

// Switches the primary monitor to `mode` when the server lists a mode of
// that size (and refresh, when one is given) for it and the depth is the
// root window's; true when it was set. A mode the server does not offer, or
// refuses while setting, changes nothing.
bool ApplyX11DisplayMode(const DisplayMode& mode);
