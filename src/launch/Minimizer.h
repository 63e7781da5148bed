#pragma once
// The minimizer: the hotkey hides the running game's window and brings it
// back, switching display modes when the user asked for it.

// Finds the first window titled like one of the names in WindowNames and
// minimises it, or restores it maximised when it is minimised. With no such
// window the start-up display mode is put back. Runs on the user-interface
// thread.
void ToggleGameWindow();

// Forgets the game's display mode, as a new run starts without one.
void ForgetGameDisplayMode();
