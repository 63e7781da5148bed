/*
 * Translates between the game-type numbers, names and filter flags of each game, and finds the mod
 * flag for a text a server reports. Everything is constant data: GameTypeTable and ModTable pick a
 * table by game index, and the remaining functions either index that table or scan it from row 0.
 * Row order therefore carries meaning twice: the row index is the game-type number, and the first
 * row wins when names or flags repeat. A game without a table leads to each function's own
 * fallback value, not to an error.
 */
#include "protocol/GameTypes.h"

#include <cstring>

namespace {

// Fills a table up to GAME_TYPE_ROWS. Rows left out would be zeroed and have an empty name, and
// strstr finds an empty name in every text, so spare rows need a real name.
#define UNKNOWN_ROW(n) {n, "Unknown", 0}

// Keep each row at the index equal to its number, because lookups by number index the array
// directly. Rows 0, 1 and 4 share flag 32, so flag 32 translates back to row 0's "Campaign".
const GAME_TYPE_ROW kEnemyTerritoryTypes[GAME_TYPE_ROWS] = {
    {0, "Campaign", 32},
    {1, "Unknown", 32},
    {2, "Objective", 16},
    {3, "Stop Watch", 2},
    {4, "Campaign", 32},
    {5, "Last Man Standing", 4},
    {6, "Map Vote", 0},
    UNKNOWN_ROW(7), UNKNOWN_ROW(8), UNKNOWN_ROW(9), UNKNOWN_ROW(10),
    UNKNOWN_ROW(11), UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

// Rows 4 to 9 share flag 1, so one filter bit covers all the reserved numbers.
const GAME_TYPE_ROW kQuakeWarsTypes[GAME_TYPE_ROWS] = {
    {0, "Campaign", 32},
    {1, "StopWatch", 2},
    {2, "Objective", 16},
    {3, "Unknown", 32},
    {4, "Reserved", 1},
    {5, "Reserved", 1},
    {6, "Reserved", 1},
    {7, "Reserved", 1},
    {8, "Reserved", 1},
    {9, "Reserved", 1},
    UNKNOWN_ROW(10), UNKNOWN_ROW(11), UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

// Numbers 4 and 5 both give flag 64, but flag 64 gives back only "Capture The Flag", the earlier
// row.
const GAME_TYPE_ROW kQuake3Types[GAME_TYPE_ROWS] = {
    {0, "Free For All", 512},
    {1, "Tournament 1 on 1", 256},
    {2, "Single Player", 1},
    {3, "Team Deathmatch", 8},
    {4, "Capture The Flag", 64},
    {5, "One Flag CTF", 64},
    {6, "Overload", 1},
    {7, "Harvester", 1},
    UNKNOWN_ROW(8), UNKNOWN_ROW(9), UNKNOWN_ROW(10), UNKNOWN_ROW(11),
    UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

// Flag 1 is shared by several types here; looked up by flag it reads "DM", from row 1.
const GAME_TYPE_ROW kQuake4Types[GAME_TYPE_ROWS] = {
    {0, "Duel", 256},
    {1, "DM", 1},
    {2, "Team DM", 8},
    {3, "Clan Arena", 128},
    {4, "CTF", 64},
    {5, "Arena CTF", 64},
    {6, "Tourney", 1},
    {7, "Run", 1},
    {8, "Freezetag", 1},
    {9, "Unknown", 1},
    UNKNOWN_ROW(10), UNKNOWN_ROW(11), UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

// Call of Duty and Call of Duty 2 report the same game-type names.
const GAME_TYPE_ROW kCallOfDutyTypes[GAME_TYPE_ROWS] = {
    {0, "Unknown", 512},
    {1, "ctf", 64},
    {2, "ca", 128},
    {3, "tdm", 8},
    {4, "dm", 1},
    {5, "duel", 256},
    {6, "race", 1},
    {7, "sd", 1024},
    {8, "zom", 2048},
    {9, "hq", 4096},
    UNKNOWN_ROW(10), UNKNOWN_ROW(11), UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

const GAME_TYPE_ROW kWarsowTypes[GAME_TYPE_ROWS] = {
    {0, "Unknown", 512},
    {1, "ctf", 64},
    {2, "ca", 128},
    {3, "tdm", 8},
    {4, "dm", 1},
    {5, "duel", 256},
    {6, "race", 1},
    UNKNOWN_ROW(7), UNKNOWN_ROW(8), UNKNOWN_ROW(9), UNKNOWN_ROW(10),
    UNKNOWN_ROW(11), UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

// The flag 32768 is bit 15, the highest that the 16-bit flag field can hold.
const GAME_TYPE_ROW kCallOfDuty4Types[GAME_TYPE_ROWS] = {
    {0, "Unknown", 512},
    {1, "koth", 4096},
    {2, "dom", 32768},
    {3, "war", 8},
    {4, "dm", 1},
    {5, "sd", 1024},
    {6, "sab", 16384},
    {7, "zom", 2048},
    UNKNOWN_ROW(8), UNKNOWN_ROW(9), UNKNOWN_ROW(10), UNKNOWN_ROW(11),
    UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

// The one-space rows are placeholders: ModFlag matches them only in a text
// holding a blank that no earlier row matched, and they carry no flag.
const GAME_TYPE_ROW kEnemyTerritoryMods[GAME_TYPE_ROWS] = {
    {0, "etmain", 1},
    {1, "etpro", 2},
    {2, "noquarter", 8},
    {3, "jaymod", 4},
    {4, "etpub", 16},
    {5, "tcetest", 32},
    {6, " ", 0},
    UNKNOWN_ROW(7), UNKNOWN_ROW(8), UNKNOWN_ROW(9), UNKNOWN_ROW(10),
    UNKNOWN_ROW(11), UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

// The "-1" is part of the match: a text with "baseETQW-1" gives flag 1, one with just "baseETQW"
// does not.
const GAME_TYPE_ROW kQuakeWarsMods[GAME_TYPE_ROWS] = {
    {0, "baseETQW-1", 1},
    {1, "ETQWPro-1", 2},
    {2, "wheelsofwar-1", 4},
    {3, " ", 0},
    {4, " ", 0},
    {5, " ", 0},
    {6, " ", 0},
    UNKNOWN_ROW(7), UNKNOWN_ROW(8), UNKNOWN_ROW(9), UNKNOWN_ROW(10),
    UNKNOWN_ROW(11), UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

// Earlier rows take precedence: a text holding both "Call of Duty 4" and "mods/pam" gives 1, not
// 4.
const GAME_TYPE_ROW kCallOfDuty4Mods[GAME_TYPE_ROWS] = {
    {0, "Call of Duty 4", 1},
    {1, "mods/zombie", 2},
    {2, "mods/pam", 4},
    {3, "mods/modwarfare", 8},
    {4, "mods/awe", 16},
    UNKNOWN_ROW(5),
    {6, "Unknown ", 0},
    UNKNOWN_ROW(7), UNKNOWN_ROW(8), UNKNOWN_ROW(9), UNKNOWN_ROW(10),
    UNKNOWN_ROW(11), UNKNOWN_ROW(12), UNKNOWN_ROW(13),
};

#undef UNKNOWN_ROW

} // namespace

const GAME_TYPE_ROW* GameTypeTable(int game)
{
    // Index 4 has no case and falls to the default, so callers must test for null.
    switch (game) {
    case 0: return kEnemyTerritoryTypes;
    case 1: return kQuakeWarsTypes;
    case 2: return kQuake3Types;
    case 3: return kQuake4Types;
    case 5:
    case 6: return kCallOfDutyTypes;
    case 7: return kWarsowTypes;
    case 8: return kCallOfDuty4Types;
    default: return nullptr;
    }
}

const GAME_TYPE_ROW* ModTable(int game)
{
    switch (game) {
    case 0: return kEnemyTerritoryMods;
    case 1: return kQuakeWarsMods;
    case 8: return kCallOfDuty4Mods;
    default: return nullptr;
    }
}

uint16_t GameTypeFlag(int game, int32_t number)
{
    const GAME_TYPE_ROW* table = GameTypeTable(game);
    // The range test must come before the indexing, since the number may be negative or beyond the
    // 14 rows.
    if (!table || number < 0 || number >= GAME_TYPE_ROWS)
        return 0;
    return table[number].flag;
}

const char* GameTypeNameOfNumber(int game, int32_t number)
{
    const GAME_TYPE_ROW* table = GameTypeTable(game);
    if (!table || number < 0 || number >= GAME_TYPE_ROWS)
        return "";
    return table[number].name;
}

uint16_t GameTypeFlagByName(int game, const char* name)
{
    const GAME_TYPE_ROW* table = GameTypeTable(game);
    if (!table || !name)
        return 0;
    // Names that occur twice resolve to the earlier row: "Unknown" for game 0 stops at row 1 and
    // returns 32, not the 0 of the filler rows.
    for (int row = 0; row < GAME_TYPE_ROWS; ++row) {
        if (std::strcmp(table[row].name, name) == 0)
            return table[row].flag;
    }
    return 0;
}

const char* GameTypeName(int game, uint16_t flag)
{
    const GAME_TYPE_ROW* table = GameTypeTable(game);
    if (table) {
        // The flag must match as a whole, so a mask with two bits set, such as 8 + 64, finds no
        // row in these tables and ends as "Unknown".
        for (int row = 0; row < GAME_TYPE_ROWS; ++row) {
            if (table[row].flag == flag)
                return table[row].name;
        }
    }
    return "Unknown";
}

uint16_t ModFlag(int game, const char* text)
{
    const GAME_TYPE_ROW* table = ModTable(game);
    if (!table || !text)
        return 0;
    // A plain substring search: for game 0 "etpro 3.2.6" contains "etpro" and gives 2. Put a
    // longer name before any shorter one it contains, or the shorter one hides it.
    for (int row = 0; row < GAME_TYPE_ROWS; ++row) {
        if (std::strstr(text, table[row].name))
            return table[row].flag;
    }
    return 0;
}
