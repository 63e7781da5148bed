#pragma once
// A key combination grabbed on the X11 root window, so it reaches us whichever
// window has the focus. One grab at a time: the minimizer's hotkey.

// `modifiers`: 1 Alt, 2 Control, 4 Shift, 8 the logo key; `key` a character
// (letters upper case). False without an X11 connection, for a key the
// keyboard does not have, or when another client already holds the
// combination.
bool GrabX11Hotkey(int modifiers, char key);
void UngrabX11Hotkey();

// True for a key press of the grabbed combination, whatever the state of
// Caps Lock, Num Lock and Scroll Lock. `state` is the event's modifier mask.
bool IsX11HotkeyPress(unsigned int keycode, unsigned int state);
