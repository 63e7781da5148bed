#pragma once
// The player and rule rows of the selected server: copies of the lists a
// status query delivers, kept here for the views to read, and the player
// list's header sort.
#include "core/ServerInfo.h"

#include <cstdint>
#include <string>
#include <vector>

struct PLAYER_ROW {
    std::string number;  // "#": the position in the server's reply, from 1
    // As shown: without colour codes, control characters made harmless (browse/DisplayText.h).
    std::string team;    // empty when the player has none
    std::string name;
    std::string score;
    std::string ping;
    // The sort keys: the texts as received (with their colour codes) and the numbers.
    std::string rawTeam;
    std::string rawName;
    int32_t nScore;
    int32_t nPing;
};

struct RULE_ROW { // as shown (browse/DisplayText.h)
    std::string name;
    std::string value;
};

// Replaces the player rows with copies of the list from `first` on (null:
// none) and tells the views. The query's own list stays the caller's.
// Returns 0.
int FillPlayerList(const PLAYER_INFO* first);

// Replaces the rule rows with copies of the list from `first` on (null: none)
// and tells the views. Returns 0.
int FillRuleList(const SERVER_RULES* first);

// Empties both, before another server is queried.
void ClearPlayerAndRuleRows();

// Copies for the views (the fills run on the querying thread).
std::vector<PLAYER_ROW> PlayerRows();
std::vector<RULE_ROW> RuleRows();

// A click on player list header `column` (0 "#", 1 "Team", 2 "Name",
// 3 "Rate/XP", 4 "Ping"): toggles all four sort flags together, then sorts
// the rows by the column, smaller first when its flag is set. Column 0 and
// equal keys keep the order. The flags start set, so the first click sorts
// greater first.
void SortPlayerList(int column);

// Sets the four player sort flags back to their start value.
void ResetPlayerListSort();
