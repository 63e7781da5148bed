#include "ui/GlobalHotkey.h"

#include "platform/X11Hotkey.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

#include <xcb/xcb.h>

namespace {

std::function<void()> g_action;

// The grabbed key arrives as a key press on the root window, which the
// toolkit itself would drop.
class HotkeyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (!IsX11HotkeyPress(press->detail, press->state))
            return false;
        // After the toolkit is done with this event: the action talks to the X server.
        QTimer::singleShot(0, qApp, [] {
            if (g_action)
                g_action();
        });
        return true;
    }
};

void WatchForHotkey()
{
    static HotkeyFilter* filter = nullptr;
    if (!filter && QCoreApplication::instance()) {
        filter = new HotkeyFilter;
        QCoreApplication::instance()->installNativeEventFilter(filter);
    }
}

} // namespace

bool RegisterGlobalHotkey(int modifiers, char key)
{
    if (!GrabX11Hotkey(modifiers, key))
        return false;
    WatchForHotkey();
    return true;
}

void UnregisterGlobalHotkey()
{
    UngrabX11Hotkey();
}

void SetGlobalHotkeyAction(std::function<void()> action)
{
    g_action = std::move(action);
}
