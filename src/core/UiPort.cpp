/*
 * Keeps the current port in an atomic pointer, readable from any thread.
 */
#include "core/UiPort.h"

#include <atomic>

namespace {
std::atomic<UiPort*> g_uiPort{nullptr};
}

void AttachUiPort(UiPort* port)
{
    g_uiPort.store(port);
}

UiPort* CurrentUiPort()
{
    return g_uiPort.load();
}
