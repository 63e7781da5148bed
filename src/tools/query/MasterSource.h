#pragma once
// Where a game's server addresses come from for this run: the game's master,
// optionally replaced from the command line, asked over UDP (Quake III family,
// Quake 4) or downloaded over HTTP (ET Quake Wars).
#include "tools/query/QueryOptions.h"

#include <string>

// Puts --master / --master-url of `options` into the game table for this run
// (a --master without port keeps the game's master port); nothing given keeps
// the configured master. False with `error` set for a combination that cannot
// work: --master for ET Quake Wars, --master-url for any other game, or a
// value that is not HOST[:PORT] or an http(s) URL.
bool UseMasterFromOptions(int game, const QueryOptions& options, std::string* error);

// Starts the engine and takes the game and the master of `options`. False,
// with the reason printed, for an unknown game or an unusable master (the
// caller exits with EXIT_BAD_ARGUMENTS).
bool PrepareGameAndMaster(const QueryOptions& options, int& game);

// A readable name of the game's master for messages ("host:port" or the URL).
std::string MasterName(int game);

// Adds every address the game's master lists to the game's collection.
// False with `error` set when the master could not be asked or the list not
// downloaded; an exchange that ran but brought nothing counts as true.
bool LearnFromMaster(int game, std::string* error);
