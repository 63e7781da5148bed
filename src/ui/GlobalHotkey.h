#pragma once
// A key combination grabbed for the whole desktop (the minimizer's hotkey).
// Works on X11; elsewhere (Wayland without X11, offscreen) registration fails
// and the caller takes its failure path.

// `modifiers` uses the bits 1 Alt, 2 Control, 4 Shift, 8 the logo key;
// `key` is a character (letters upper case). True when the grab succeeded.
bool RegisterGlobalHotkey(int modifiers, char key);
void UnregisterGlobalHotkey();
