// The game-type and mod tables and their lookups.
#include "core/GameTable.h"
#include "protocol/GameTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every table has 14 rows numbered 0..13 with terminated names, so a lookup by
// number lands on the row of that number.
TEST(GameTypeTables, FourteenNumberedRowsEach)
{
    // Both tables of each game go through the same row check; a game without a table gives null
    // and is skipped.
    for (int game = 0; game < MAX_GAMES; ++game) {
        for (const GAME_TYPE_ROW* table : {GameTypeTable(game), ModTable(game)}) {
            if (!table)
                continue;
            for (int row = 0; row < GAME_TYPE_ROWS; ++row) {
                SCOPED_TRACE("game " + std::to_string(game) + " row " + std::to_string(row));
                EXPECT_EQ(table[row].number, row);
                EXPECT_NE(std::memchr(table[row].name, '\0', sizeof(table[row].name)), nullptr);
            }
        }
    }
    EXPECT_EQ(GameTypeTable(GAME_RTCW), nullptr);
    // The two games share one table, so this compares pointers, not contents. Changing a row for
    // one changes it for the other.
    EXPECT_EQ(GameTypeTable(GAME_COD), GameTypeTable(GAME_COD2));
    EXPECT_EQ(ModTable(GAME_Q3), nullptr);
    // Rows whose exact text matters: the blank placeholders and the trailing space.
    EXPECT_STREQ(ModTable(GAME_ET)[6].name, " ");
    EXPECT_STREQ(ModTable(GAME_ETQW)[3].name, " ");
    EXPECT_STREQ(ModTable(GAME_ETQW)[6].name, " ");
    EXPECT_STREQ(ModTable(GAME_COD4)[6].name, "Unknown ");
}

TEST(GameTypeLookups, ByNumber)
{
    // Numbers outside 0 to 13 give flag 0. 65540 is 65536 + 4, so a lookup that cut the number to
    // 16 bits would land on row 4 and wrongly return 64.
    struct Case {
        int game;
        int32_t number;
        uint16_t flag;
    } cases[] = {
        {GAME_Q3, 4, 64},     {GAME_Q3, 0, 512},   {GAME_ET, 5, 4},       {GAME_ET, 6, 0},
        {GAME_ETQW, 9, 1},    {GAME_ETQW, 10, 0},  {GAME_Q4, 3, 128},     {GAME_COD4, 2, 32768},
        {GAME_Q3, 13, 0},     {GAME_Q3, 14, 0},    {GAME_Q3, -1, 0},      {GAME_Q3, 65540, 0},
        {GAME_RTCW, 0, 0},    {9, 0, 0},           {-1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameTypeFlag(c.game, c.number), c.flag) << "game " << c.game << " number " << c.number;
}

TEST(GameTypeLookups, ByName)
{
    // Names must match exactly, in case and length: "SD" and "sd " find nothing. "Unknown" is an
    // ordinary row name here and has a flag of its own, while a null name or a game without a
    // table gives 0.
    struct Case {
        int game;
        const char* name;
        uint16_t flag;
    } cases[] = {
        {GAME_COD2, "sd", 1024}, {GAME_COD, "hq", 4096},   {GAME_COD4, "sab", 16384},
        {GAME_WARSOW, "ca", 128}, {GAME_COD4, "SD", 0},     {GAME_COD4, "sd ", 0},
        {GAME_COD2, "Unknown", 512}, {GAME_RTCW, "sd", 0},  {GAME_COD4, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameTypeFlagByName(c.game, c.name), c.flag)
            << "game " << c.game << " name " << (c.name ? c.name : "(null)");
}

TEST(GameTypeLookups, NameOfFlag)
{
    // The reverse lookup falls back to "Unknown" when the game has no table or no row fits. Flag 0
    // can still have a name, as "Map Vote" shows for GAME_ET.
    struct Case {
        int game;
        uint16_t flag;
        const char* name;
    } cases[] = {
        {GAME_ET, 32, "Campaign"}, {GAME_RTCW, 32, "Unknown"}, {GAME_ET, 0, "Map Vote"},
        {GAME_Q3, 64, "Capture The Flag"}, {GAME_Q3, 0, "Unknown"}, {GAME_Q3, 2, "Unknown"},
        {GAME_Q4, 1, "DM"}, {GAME_COD4, 32768, "dom"}, {42, 1, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GameTypeName(c.game, c.flag), c.name) << "game " << c.game << " flag " << c.flag;
}

TEST(GameTypeLookups, ModFlagMatchesInsideText)
{
    // The row name is searched for inside the text, with case respected, so "etpro 3.2.6" matches
    // but "ETPRO" does not. "my mod" contains a blank and must still give 0, although row 6 of the
    // GAME_ET table is named by a single blank.
    struct Case {
        int game;
        const char* text;
        uint16_t flag;
    } cases[] = {
        {GAME_ET, "etpro", 2},          {GAME_ET, "etpro 3.2.6", 2},  {GAME_ET, "ETPRO", 0},
        {GAME_ET, "noquarter", 8},      {GAME_ET, "my mod", 0},       {GAME_ET, "", 0},
        {GAME_ETQW, "baseETQW-1", 1},   {GAME_COD4, "Call of Duty 4", 1},
        {GAME_COD4, "mods/pam_v2", 4},  {GAME_COD4, "mods/awe", 16},  {GAME_COD4, "mods/other", 0},
        {GAME_Q3, "etpro", 0},          {GAME_ET, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModFlag(c.game, c.text), c.flag) << "game " << c.game << " text " << (c.text ? c.text : "(null)");
}

} // namespace
