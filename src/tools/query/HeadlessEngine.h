#pragma once
// The engine's own set-up without the window, shared by every mode that
// touches the network or the game table.

// Folders, the log (appended to, never restarted, so a running program's log
// is kept), countries and settings (which also fill the game table).
void StartEngine();

// The game whose protocol name is `name` (et, etqw, q3, ...); -1 when none is.
// Valid once StartEngine has run.
int GameByProtocolName(const char* name);
