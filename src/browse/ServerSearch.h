#pragma once
// The search field of the main window: replaces the current game's visible
// list with the records whose name or address holds the typed text.

// A text whose first character lies between 'A' and 'z' searches the names
// (colour codes removed, letter case ignored, first 49 characters of the
// text); any other text searches "address" and "address:port" as typed.
// The result is sorted by LastSortColumn. A missing or empty text, or an
// empty collection, leaves the list alone. Always returns 0. Closes and
// empties the search field's drop-down list first.
int SearchServerList(const char* text);
