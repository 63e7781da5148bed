#pragma once
// The engine's own set-up without the window, shared by every mode that
// touches the network or the game table.
#include "tools/query/QueryOptions.h"

#include <cstdint>
#include <optional>
#include <string>

// Folders, the log (appended to, never restarted, so a running program's log
// is kept), countries and settings (which also fill the game table). Ends the
// program with EXIT_NO_USER_FOLDER, after saying why, when the user data
// folder cannot take a file.
void StartEngine();

// The game whose protocol name is `name` (et, etqw, q3, ...); -1 when none is.
// Valid once StartEngine has run.
int GameByProtocolName(const char* name);

// The one server of a single-server mode.
struct ServerTarget {
    int game = -1;
    std::string host;
    int32_t port = 0; // the game's default port when the line gave none
};

// The game and HOST[:PORT] of the line; null after saying why on standard
// error when the game is unknown or the address is not HOST[:PORT]. Valid
// once StartEngine has run.
std::optional<ServerTarget> ReadServerTarget(const QueryOptions& options);
