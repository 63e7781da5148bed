#pragma once
// The order of the server list: one comparator per column 0..10 with the
// column's direction flag (ServerListSortAscending), the sort of a game's
// vVisible and the header-click rule.
#include "core/ServerCollection.h"
#include "core/ServerInfo.h"

#include <cstdint>

inline constexpr int SERVER_SORT_COLUMNS = 11; // columns 0..10 have a comparator

// Set flags put greater keys first, except in column 4 (game type), where a
// set flag puts smaller keys first. Keys per column: 0 bPunkBuster, 1
// bNeedPass, 2 bRanked (signed bytes), 3 szServerName (CompareText, colour
// codes included), 4 wGameType, 5 szMapName, 6 szMod (CompareText), 7
// nPlayers, 8 szCountry (bytes, letter case counts), 9 dwPing (unsigned),
// 10 szAddress (CompareText), then nPort.

// The direction flag of `column` (its ServerListSortAscending entry set;
// false outside 0..11). Reads the live flags: for the user-interface thread,
// or a holder of SettingsLock().
bool ServerListSortFlag(int column);

// Sorts the collection's vVisible by `column` in the direction `flag` gives
// (entries with equal keys keep their order), then sets the header arrow and
// the view's item count. A column outside 0..10 sorts nothing but does the
// rest. Reads and writes no setting: the list rebuild sorts with the column
// and flag of its snapshot.
void SortVisibleListAs(SERVER_COLLECTION& servers, int column, bool flag);

// SortVisibleListAs with the column's flag as it stands, then stores `column`
// as LastSortColumn. For the user-interface thread.
void SortVisibleListOf(SERVER_COLLECTION& servers, int column);

// SortVisibleListOf on the current game's collection.
void SortVisibleList(int column);

// A click on server list header `column`: toggles the column's flag (0
// becomes 1, anything else 0), then sorts by it. The list is not rebuilt.
void ClickServerListHeader(int column);
