#pragma once
// Which records of a game the server list shows: the game's view mode and
// filter switches (GAME_INFO), the program-wide limits (APP_SETTINGS Ping,
// NumMinPlayers, NumMaxPlayers) and the country selection.
#include "core/GameTable.h"
#include "protocol/ServerInfo.h"

#include <string>
#include <vector>

// GAME_INFO::ViewFlags values.
inline constexpr int32_t VIEW_ALL = 0;
inline constexpr int32_t VIEW_FAVOURITES_OPEN = 1;
inline constexpr int32_t VIEW_FAVOURITES_PRIVATE = 2;
inline constexpr int32_t VIEW_JOINED = 4;

// A non-favourite server with this many failed queries in a row is hidden everywhere.
inline constexpr int8_t UNREACHABLE_FAILURES = 5;

// True when `record` passes every test of `game`'s filter. Pure: it reads the
// record copy, the game's switches and the program-wide filter values only,
// so scan workers may call it concurrently.
bool IsServerVisible(const SERVER_INFO& record, const GAME_INFO& game);

// Stores `mode` (one of the VIEW_ values) in the ViewFlags of game `game`
// (nothing outside 0..8), or of the current game. The caller asks for the
// rebuild. For the user-interface thread.
void SetGameViewMode(int game, int32_t mode);
void SetViewMode(int32_t mode);

// The country selection: the codes of the ticked country items (each at most
// three characters; longer ones are cut). Empty shows every country.
void SetCountrySelection(const std::vector<std::string>& codes);
std::vector<std::string> CountrySelection();
