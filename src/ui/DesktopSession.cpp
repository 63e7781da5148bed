/*
 * Finds out which desktop the program runs on and passes the toolkit's X11 display, or null, to
 * the platform code. IsWaylandSession reads that result back, so its answer counts only after
 * ConnectDesktopSession has run.
 */
#include "ui/DesktopSession.h"

#include "core/EventLog.h"
#include "platform/X11Connection.h"

#include <QGuiApplication>

#include <cstdlib>

namespace {

_XDisplay* ToolkitX11Display()
{
    // Under the offscreen or wayland platforms there is no X11 interface at all.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

void ConnectDesktopSession()
{
    _XDisplay* display = QGuiApplication::platformName() == "xcb" ? ToolkitX11Display() : nullptr;
    // Must come before the log lines below, since IsWaylandSession asks X11Display for what is set
    // here.
    UseX11Display(display);
    const QByteArray platform = QGuiApplication::platformName().toUtf8();
    if (display)
        LogMessage(LOG_MILESTONE, "Desktop: X11 (%s); the minimizer grabs its key on the X server",
                   std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    else if (IsWaylandSession())
        LogMessage(LOG_MILESTONE,
                   "Desktop: Wayland (%s); the minimizer's key goes through the desktop portal",
                   platform.constData());
    else
        LogMessage(LOG_MILESTONE, "Desktop: no X11 connection (%s); no minimizer hotkey",
                   platform.constData());
}

bool IsWaylandSession()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An X11 display wins even when WAYLAND_DISPLAY is set, as under XWayland; an empty variable
    // counts as unset.
    return !X11Display() && wayland && *wayland;
}
