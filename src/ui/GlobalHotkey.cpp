/*
 * Binds one key combination at a time, through an X11 grab or the desktop portal. With an X11
 * display, presses come in through a native event filter; otherwise the portal object reports
 * them. Both ways end in RunAction(), which looks up g_action at the moment of the press, so the
 * action may be set or replaced before or after registering.
 */
#include "ui/GlobalHotkey.h"

#include "core/EventLog.h"
#include "platform/X11Connection.h"
#include "platform/X11Hotkey.h"
#include "ui/DesktopSession.h"
#include "ui/PortalShortcut.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

#include <memory>

#include <xcb/xcb.h>

namespace {

std::function<void()> g_action;
// Holds the portal binding while it is in force; null under X11.
std::unique_ptr<PortalShortcut> g_portal;

void RunAction()
{
    if (g_action)
        g_action();
}

// The grabbed key arrives as a key press on the root window, which the
// toolkit itself would drop.
class HotkeyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (!IsX11HotkeyPress(press->detail, press->state))
            return false;
        // After the toolkit is done with this event: the action talks to the X server.
        QTimer::singleShot(0, qApp, RunAction);
        // Keeps the event from the toolkit; other events return false and go on as usual.
        return true;
    }
};

void WatchForHotkey()
{
    // Installed once and kept when the hotkey is released; IsX11HotkeyPress() then decides which
    // presses count. Without an application object nothing is installed, and the next registration
    // tries again.
    static HotkeyFilter* filter = nullptr;
    if (!filter && QCoreApplication::instance()) {
        filter = new HotkeyFilter;
        QCoreApplication::instance()->installNativeEventFilter(filter);
    }
}

// On Wayland, X11 grabs would see only the keys of X applications.
bool BindThroughPortal(int modifiers, char key)
{
    // Stays local until the bind succeeds, so a failed attempt is destroyed on return.
    auto portal = std::make_unique<PortalShortcut>(QDBusConnection::sessionBus());
    if (!portal->Bind(modifiers, key, RunAction)) {
        LogMessage(LOG_SYSCALL, "Hotkey: the desktop portal offers no global shortcut for %s",
                   PortalShortcut::Trigger(modifiers, key).toUtf8().constData());
        return false;
    }
    LogMessage(LOG_MILESTONE, "Hotkey: %s bound through the desktop portal's global shortcuts",
               PortalShortcut::Trigger(modifiers, key).toUtf8().constData());
    g_portal = std::move(portal);
    return true;
}

} // namespace

bool RegisterGlobalHotkey(int modifiers, char key)
{
    // The previous binding goes first, so a failed registration leaves no hotkey at all.
    UnregisterGlobalHotkey();
    if (X11Display()) {
        // A refused grab is final: the portal is tried only where there is no X11 display.
        if (!GrabX11Hotkey(modifiers, key))
            return false;
        WatchForHotkey();
        return true;
    }
    return IsWaylandSession() && BindThroughPortal(modifiers, key);
}

void UnregisterGlobalHotkey()
{
    // Releases both kinds, so the caller need not know which one was in use.
    UngrabX11Hotkey();
    g_portal.reset();
}

void SetGlobalHotkeyAction(std::function<void()> action)
{
    g_action = std::move(action);
}
