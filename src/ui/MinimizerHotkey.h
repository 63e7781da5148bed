#pragma once
// The minimizer's hotkey as start-up registers it: ModKey and MinimizeKey of
// the settings, pressing it toggles the game window. When the key cannot be
// had, the user is told and the minimizer is switched off.
void RegisterMinimizerHotkey();
