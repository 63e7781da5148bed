/*
 * Checks how InitGameTable finds installed games through a Wine prefix's registry file. Each test
 * writes the machine hive into the sandbox, or leaves it out, then initialises the table and
 * compares the Active flags and paths. The hive has to be written first, because the table is
 * filled from it during that call.
 */
#include "core/GameTable.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class GameTableProbes : public ::testing::Test {
protected:
    // Key names and values double their backslashes in the file, and the C++ literals double them
    // again, hence four for one separator in a key.
    void WriteMachineHive(const std::string& sections)
    {
        WriteWholeFile(box.WinePrefix() + "/system.reg", "WINE REGISTRY Version 2\n\n" + sections);
    }

    static void ExpectOnlyActive(std::initializer_list<int> active)
    {
        // Goes through the whole table, so a game activated by mistake fails as well as a missing
        // one.
        for (int g = 0; g < MAX_GAMES; ++g) {
            bool expected = std::find(active.begin(), active.end(), g) != active.end();
            EXPECT_EQ(GameTable[g].Active != 0, expected) << "game " << g;
        }
    }

    Sandbox box;
};

TEST_F(GameTableProbes, NothingInstalled)
{
    InitGameTable();
    ExpectOnlyActive({});
    // ET's value names a folder and gets "\et.exe" appended, so a missing value leaves just that
    // tail. The other two take the registry value as the full path and stay empty.
    EXPECT_STREQ(GameTable[GAME_ET].Path, "\\et.exe");
    EXPECT_STREQ(GameTable[GAME_ETQW].Path, "");
    EXPECT_STREQ(GameTable[GAME_COD4].Path, "");
}

TEST_F(GameTableProbes, FoundValuesActivateTheirGames)
{
    WriteMachineHive("[Software\\\\Activision\\\\Wolfenstein - Enemy Territory] 1\n"
                     "\"InstallPath\"=\"C:\\\\Games\\\\ET\"\n"
                     "\n"
                     "[Software\\\\Id\\\\ET - QUAKE Wars] 1\n"
                     "\"EXEString\"=\"C:\\\\Games\\\\ETQW\\\\etqw.exe\"\n"
                     "\n"
                     // A 32-bit installer on a 64-bit prefix.
                     "[Software\\\\Wow6432Node\\\\Activision\\\\Call of Duty 4] 1\n"
                     "\"EXEStringM\"=\"C:\\\\Games\\\\CoD4\\\\iw3mp.exe\"\n");
    InitGameTable();
    ExpectOnlyActive({GAME_ET, GAME_ETQW, GAME_COD4});
    // The folder C:\Games\ET plus the appended file name.
    EXPECT_STREQ(GameTable[GAME_ET].Path, "C:\\Games\\ET\\et.exe");
    EXPECT_STREQ(GameTable[GAME_ETQW].Path, "C:\\Games\\ETQW\\etqw.exe");
    EXPECT_STREQ(GameTable[GAME_COD4].Path, "C:\\Games\\CoD4\\iw3mp.exe");
}

TEST_F(GameTableProbes, EmptyOrUnusableValuesLeaveGamesInactive)
{
    // The three values fail in different ways: one is too long, one is empty and one is a number
    // where a string is needed.
    WriteMachineHive("[Software\\\\Activision\\\\Wolfenstein - Enemy Territory] 1\n"
                     "\"InstallPath\"=\"" + std::string(300, 'x') + "\"\n" // too long for Path
                     "[Software\\\\Id\\\\ET - QUAKE Wars] 1\n"
                     "\"EXEString\"=\"\"\n"
                     "[Software\\\\Activision\\\\Call of Duty 4] 1\n"
                     "\"EXEStringM\"=dword:00000001\n");
    InitGameTable();
    ExpectOnlyActive({});
    // The long value is dropped whole, not cut to fit.
    EXPECT_STREQ(GameTable[GAME_ET].Path, "\\et.exe");
    EXPECT_STREQ(GameTable[GAME_ETQW].Path, "");
    EXPECT_STREQ(GameTable[GAME_COD4].Path, "");
}

} // namespace
