#pragma once
// Adding a typed address to the current game's favourites (the "Add server"
// dialog and the search bar's add button).
#include <cstdint>
#include <string>

// Longest text each source reads (the dialog's field, the search field).
inline constexpr size_t ADD_SERVER_TEXT_MAX = 78;
inline constexpr size_t SEARCH_TEXT_MAX = 98;

// Parses "host[:port]" (at most `maxLength` characters are read; no port
// means the current game's default port), adds it to the current game as a
// favourite and reports the result in the status line: "Invalid IP address!"
// or "Added IP %s:%d into %s favorite serverlist.". Returns the record's
// nIndex, or -1.
int32_t AddFavoriteAddress(const std::string& text, size_t maxLength);

// Queries the record `nIndex` of the current game at once when its name
// resolved, and writes the answer back (the search bar's add button).
void RefreshAddedServer(int32_t nIndex);
