#pragma once
// Which records of a game the server list shows: the game's view mode and
// filter switches (GAME_INFO), the program-wide limits (APP_SETTINGS Ping,
// NumMinPlayers, NumMaxPlayers) and the country selection.
//
// The filter reads them from a SERVER_FILTER, a copy taken when a rebuild or
// a filtered scan starts, so a click in the filter tree meanwhile never
// reaches a pass half done; it applies from the next one.
#include "core/GameTable.h"
#include "core/ServerInfo.h"
#include "storage/Settings.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// GAME_INFO::ViewFlags values.
inline constexpr int32_t VIEW_ALL = 0;
inline constexpr int32_t VIEW_FAVOURITES_OPEN = 1;
inline constexpr int32_t VIEW_FAVOURITES_PRIVATE = 2;
inline constexpr int32_t VIEW_JOINED = 4;

// A non-favourite server with this many failed queries in a row is hidden everywhere.
inline constexpr int8_t UNREACHABLE_FAILURES = 5;

// A selected country code: three characters and the terminator.
using CountryCode = std::array<char, 4>;

// Everything the filter reads besides the record.
struct SERVER_FILTER {
    // The game's view mode and switches.
    int32_t ViewFlags = 0;
    int32_t FilterHideFull = 0;
    int32_t FilterNoPrivate = 0;
    int32_t FilterOnlyPrivate = 0;
    int32_t FilterHideEmpty = 0;
    int32_t FilterPunkbuster = 0;
    int32_t FilterHideOffline = 0;
    int32_t FilterRanked = 0;
    int32_t FilterPure = 0;
    int32_t FilterHideBots = 0;
    int32_t FilterGameType = 0;
    int32_t FilterMod = 0;
    // The program-wide limits.
    int32_t Ping = 0;
    int32_t NumMinPlayers = 0;
    int32_t NumMaxPlayers = 0;
    int8_t NumMinPlayersActive = 0;
    int8_t NumMaxPlayersActive = 0;
    // The country selection (empty: every country).
    std::shared_ptr<const std::vector<CountryCode>> countries;
};

// The filter made of `game`'s switches, the limits of `settings` and the
// country selection as it stands. Takes no settings lock: the caller holds
// it, or passes values of its own.
SERVER_FILTER ServerFilterOf(const GAME_INFO& game, const APP_SETTINGS& settings);

// The filter of game `game` (0..8) as it stands, copied under SettingsLock()
// held shared. Any thread may call it.
SERVER_FILTER TakeServerFilter(int game);

// True when `record` passes every test of `filter`. Pure: it reads the record
// copy and the filter only, so scan workers may call it concurrently.
bool IsServerVisible(const SERVER_INFO& record, const SERVER_FILTER& filter);

// Stores `mode` (one of the VIEW_ values) in the ViewFlags of game `game`
// (nothing outside 0..8), or of the current game. The caller asks for the
// rebuild. For the user-interface thread.
void SetGameViewMode(int game, int32_t mode);
void SetViewMode(int32_t mode);

// The country selection: the codes of the ticked country items (each at most
// three characters; longer ones are cut). Empty shows every country. Replaced
// whole under a lock of its own; a filter keeps the list it was made with.
void SetCountrySelection(const std::vector<std::string>& codes);
std::vector<std::string> CountrySelection();
