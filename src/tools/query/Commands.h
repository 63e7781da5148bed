#pragma once
// The modes of valtorin-query; each returns the process's exit code (ExitCodes.h).
#include "tools/query/QueryOptions.h"

// --games: the nine games as the settings have them.
int RunGameList();

// --game GAME HOST[:PORT]: one server's status, players and rules.
int RunSingleServer(const QueryOptions& options);

// --game GAME --master HOST[:PORT] | --master-url URL: every address the game's
// master lists.
int RunMasterList(const QueryOptions& options);

// --game GAME --refresh: the whole refresh pipeline headless, then every
// server with its state and a summary.
int RunRefresh(const QueryOptions& options);

// --game GAME HOST[:PORT] --rcon COMMAND: one remote-console command, its
// answer printed as text.
int RunRcon(const QueryOptions& options);
