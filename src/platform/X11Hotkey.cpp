/*
 * Grabs one key combination on the root window and recognises its presses. g_grab describes the
 * current grab, and a null display in it means there is none. It is filled only when no variant
 * was refused with BadAccess. The lock mask found at grab time is used to list the variants, to
 * release the same ones later, and to remove the lock keys from an event's state.
 */
#include "platform/X11Hotkey.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

struct Grab {
    Display* display = nullptr;
    unsigned int keycode = 0;
    unsigned int modifiers = 0;
    unsigned int lockMasks = 0; // Caps, Num and Scroll Lock together
};
Grab g_grab;

// Alt is taken as Mod1 and the logo key as Mod4: modifiers 5 (Alt and Shift) give Mod1Mask |
// ShiftMask, 0x9.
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

// The modifier bit a key such as Num Lock is mapped to (keyboards differ); 0 if none.
unsigned int ModifierOf(Display* display, KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    // The map has eight rows of max_keypermod keycodes, from Shift (0) to Mod5 (7); a key in row 4
    // gives 1 << 4, Mod2Mask. Unused slots hold 0, so a code of 0 must not be searched for.
    for (int modifier = 0; map && code != 0 && modifier < 8; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[modifier * map->max_keypermod + k] == code)
                mask = 1u << modifier;
    if (map)
        XFreeModifiermap(map);
    return mask;
}

// Every on/off combination of the lock keys: a grab matches the exact state,
// and a lit Num Lock must not stop the hotkey.
std::vector<unsigned int> LockVariants(unsigned int lockMasks)
{
    std::vector<unsigned int> variants{0};
    for (unsigned int bit = 1; bit != 0 && bit <= lockMasks; bit <<= 1) {
        if (!(lockMasks & bit))
            continue;
        // Taken before the loop, as push_back lengthens the list being read. Each lock bit doubles
        // it: bits 2 and 16 give 0, 2, 16, 18.
        const size_t count = variants.size();
        for (size_t i = 0; i < count; ++i)
            variants.push_back(variants[i] | bit);
    }
    return variants;
}

void Ungrab(const Grab& grab)
{
    const Window root = DefaultRootWindow(grab.display);
    for (unsigned int lock : LockVariants(grab.lockMasks))
        XUngrabKey(grab.display, static_cast<int>(grab.keycode), grab.modifiers | lock, root);
    XSync(grab.display, False);
}

} // namespace

bool GrabX11Hotkey(int modifiers, char key)
{
    // The old grab goes first, so a call that fails leaves no hotkey at all.
    UngrabX11Hotkey();
    Display* display = X11Display();
    if (!display)
        return false;
    const KeySym symbol = XStringToKeysym(std::string(1, key).c_str());
    const KeyCode keycode = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (keycode == 0)
        return false;

    Grab grab{display, keycode, X11Modifiers(modifiers),
              LockMask | ModifierOf(display, XK_Num_Lock) | ModifierOf(display, XK_Scroll_Lock)};
    const Window root = DefaultRootWindow(display);
    bool refused = false;
    {
        X11ErrorTrap trap(display);
        for (unsigned int lock : LockVariants(grab.lockMasks))
            XGrabKey(display, keycode, grab.modifiers | lock, root, True, GrabModeAsync,
                     GrabModeAsync);
        refused = trap.Failed(BadAccess); // another client holds the combination
    }
    if (refused) {
        Ungrab(grab); // the variants that did succeed
        return false;
    }
    g_grab = grab;
    return true;
}

void UngrabX11Hotkey()
{
    if (!g_grab.display)
        return;
    Ungrab(g_grab);
    g_grab = {};
}

bool IsX11HotkeyPress(unsigned int keycode, unsigned int state)
{
    // 0xff keeps the eight modifier bits and drops the mouse buttons and keyboard group. Alt with
    // Num Lock on Mod2 arrives as 0x18; removing 0x10 leaves 0x8, the grabbed Mod1Mask.
    return g_grab.display && keycode == g_grab.keycode &&
           (state & ~g_grab.lockMasks & 0xff) == g_grab.modifiers;
}
