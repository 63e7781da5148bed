/*
 * Keeps the shared connection pointer in an atomic and never closes it.
 */
#include "platform/X11Connection.h"

#include <atomic>

namespace {
std::atomic<_XDisplay*> g_display{nullptr};
}

void UseX11Display(_XDisplay* display)
{
    g_display.store(display);
}

_XDisplay* X11Display()
{
    return g_display.load();
}
