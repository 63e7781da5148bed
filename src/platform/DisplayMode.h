#pragma once
// One display mode of the desktop: what the minimizer records and switches.
#include <cstdint>

struct DisplayMode {
    int32_t width = 0;   // pixels; 0 means "none recorded"
    int32_t height = 0;
    int32_t depth = 0;   // bits per pixel of the root window
    int32_t refresh = 0; // Hz, rounded; 0 when the server does not say
};
