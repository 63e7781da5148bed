#pragma once
// Where the headless console's password comes from: never the command line,
// where every user sees it in the process list.
#include <optional>
#include <string>

// VALTORIN_RCON_PASSWORD when it is set (even empty); else the first line of
// standard input without its line end (at a terminal: asked for, not echoed).
// Null when standard input ends before giving a line.
std::optional<std::string> ReadRconPassword();
