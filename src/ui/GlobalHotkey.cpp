#include "ui/GlobalHotkey.h"

#include <QGuiApplication>

#include <string>

// X11 last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

struct Grab {
    Display* display = nullptr;
    int keycode = 0;
    unsigned int modifiers = 0;
};
Grab g_grab;
bool g_grabRefused = false;

int NoteRefusal(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
        g_grabRefused = true;
    return 0;
}

Display* X11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

unsigned int X11Modifiers(int modifiers)
{
    unsigned int mask = 0;
    if (modifiers & 1)
        mask |= Mod1Mask;
    if (modifiers & 2)
        mask |= ControlMask;
    if (modifiers & 4)
        mask |= ShiftMask;
    if (modifiers & 8)
        mask |= Mod4Mask;
    return mask;
}

// Num Lock and Caps Lock must not keep the combination from working.
const unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

} // namespace

bool RegisterGlobalHotkey(int modifiers, char key)
{
    Display* display = X11Display();
    if (!display)
        return false;
    const KeySym symbol = XStringToKeysym(std::string(1, static_cast<char>(key)).c_str());
    const int keycode = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (keycode == 0)
        return false;

    const unsigned int mask = X11Modifiers(modifiers);
    const Window root = DefaultRootWindow(display);
    g_grabRefused = false;
    XErrorHandler previous = XSetErrorHandler(NoteRefusal);
    for (unsigned int lock : kLockVariants)
        XGrabKey(display, keycode, mask | lock, root, True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (g_grabRefused) {
        for (unsigned int lock : kLockVariants)
            XUngrabKey(display, keycode, mask | lock, root);
        XSync(display, False);
        return false;
    }
    g_grab = {display, keycode, mask};
    return true;
}

void UnregisterGlobalHotkey()
{
    if (!g_grab.display)
        return;
    const Window root = DefaultRootWindow(g_grab.display);
    for (unsigned int lock : kLockVariants)
        XUngrabKey(g_grab.display, g_grab.keycode, g_grab.modifiers | lock, root);
    XSync(g_grab.display, False);
    g_grab = {};
}
