#pragma once
// The per-game game-type and mod tables. Each table has 14 rows; a row's flag
// is one bit of the game-type or mod filter mask of the game.
#include <cstdint>

struct GAME_TYPE_ROW {
    uint8_t number;
    char name[21];
    uint16_t flag;
};
static_assert(sizeof(GAME_TYPE_ROW) == 24);

inline constexpr int GAME_TYPE_ROWS = 14;

// The game's game-type table, null for games without one (Return to Castle
// Wolfenstein, indexes outside 0..8). Call of Duty and Call of Duty 2 share one.
const GAME_TYPE_ROW* GameTypeTable(int game);

// The game's mod table, null except for games 0, 1 and 8.
const GAME_TYPE_ROW* ModTable(int game);

// Flag of row `number`; 0 for a number outside 0..13 or a game without a table.
uint16_t GameTypeFlag(int game, int32_t number);

// Flag of the first row whose name equals `name` exactly (case matters);
// 0 when none matches, `name` is null or the game has no table.
uint16_t GameTypeFlagByName(int game, const char* name);

// Name of row `number` (several numbers may share a flag: Quake 3's "One
// Flag CTF" and "Capture The Flag"); "" for a number outside 0..13 or a game
// without a table.
const char* GameTypeNameOfNumber(int game, int32_t number);

// Name of the first row whose flag equals `flag`; "Unknown" when none does or
// the game has no table.
const char* GameTypeName(int game, uint16_t flag);

// For games 0, 1 and 8: flag of the first mod row whose name occurs anywhere
// inside `text` (case matters). 0 otherwise or when `text` is null.
uint16_t ModFlag(int game, const char* text);
