#pragma once
// A key combination for the whole desktop (the minimizer's hotkey): grabbed
// on the X server on X11; on a Wayland session bound through the desktop
// portal when it offers global shortcuts. Elsewhere registration fails and
// the caller takes its failure path.
#include <functional>

// `modifiers` uses the bits 1 Alt, 2 Control, 4 Shift, 8 the logo key;
// `key` is a character (letters upper case). True when the key is ours.
bool RegisterGlobalHotkey(int modifiers, char key);
void UnregisterGlobalHotkey();

// What a press of the hotkey does; it runs on the user-interface thread.
void SetGlobalHotkeyAction(std::function<void()> action);
