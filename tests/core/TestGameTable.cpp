/*
 * Checks the global table that holds each game's settings and its link to a server list.
 * InitGameTable fills it and may run again at any time, so settings must return to their defaults
 * while run-time fields survive. GameSettingsSnapshot goes the other way and copies the settings
 * but leaves the run-time fields empty. The tests change live entries directly, and each one calls
 * InitGameTable before relying on the table.
 */
#include "core/GameTable.h"
#include "core/Text.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(GameTable, BuiltInDefaults)
{
    Sandbox sandbox;
    InitGameTable();

    struct Row {
        const char* name;
        const char* protocolName;
        const char* serverList;
        const char* mapPreview;
        int masterPort, defaultPort, protocol;
    } rows[MAX_GAMES] = {
        {"Wolfenstein - Enemy Territory", "et", "et.servers", "etmaps", 27950, 27960, 84},
        {"Enemy Territory - Quake Wars", "etqw", "etqw.servers", "etqwmaps", 0, 27733, 0},
        {"Quake 3: Arena", "q3", "q3.servers", "q3maps", 27950, 27960, 68},
        {"Quake 4", "q4", "q4.servers", "q4maps", 27650, 28004, 0},
        {"Return To Castle of Wolfenstein", "rtcw", "rtcw.servers", "rtcwmaps", 27950, 27960, 60},
        {"Call of Duty", "cod", "cod.servers", "codmaps", 20510, 28960, 5},
        {"Call of Duty 2", "cod2", "cod2.servers", "cod2maps", 20710, 28960, 0},
        {"Warsow", "warsow", "warsow.servers", "warsowmaps", 27950, 28960, 10},
        {"Call of Duty 4", "cod4", "cod4.servers", "cod4maps", 20810, 28960, 0},
    };
    // A set drops duplicates, so two games sharing one collection would leave it smaller than
    // MAX_GAMES.
    std::set<SERVER_COLLECTION*> collections;
    for (int g = 0; g < MAX_GAMES; ++g) {
        const GAME_INFO& game = GameTable[g];
        SCOPED_TRACE(g);
        // The entry's own number must equal its position, as code indexes the table by game.
        EXPECT_EQ(game.gametype, g);
        EXPECT_STREQ(game.GameName, rows[g].name);
        EXPECT_STREQ(game.ProtcolName, rows[g].protocolName);
        EXPECT_STREQ(game.ServerListFile, rows[g].serverList);
        EXPECT_STREQ(game.MapPreview, rows[g].mapPreview);
        EXPECT_EQ(game.MasterServerPort, rows[g].masterPort);
        EXPECT_EQ(game.DefaultPort, rows[g].defaultPort);
        EXPECT_EQ(game.Protocol, rows[g].protocol);
        EXPECT_EQ(game.IconIndex, GameIconIndex(g));
        // Only required to be filled in; the address itself is not pinned here.
        EXPECT_STRNE(game.MasterServer, "");
        EXPECT_EQ(game.Servers, &GameServers(g));
        collections.insert(game.Servers);
    }
    EXPECT_EQ(collections.size(), static_cast<size_t>(MAX_GAMES));

    EXPECT_STREQ(GameTable[GAME_WARSOW].MasterGameName, "Warsow");
    EXPECT_STREQ(GameTable[GAME_Q3].MasterGameName, "");
    EXPECT_STREQ(GameTable[GAME_ETQW].Cmd, "+seta com_usefastvidrestart 1 +seta com_allowconsole 1");
    EXPECT_STREQ(GameTable[GAME_Q4].Cmd, "+seta com_allowconsole 1");
    EXPECT_STREQ(GameTable[GAME_RTCW].Path,
                 "C:\\Program Files\\Return to Castle Wolfenstein\\WolfMP.exe");
    EXPECT_EQ(std::string(GameTable[GAME_ETQW].MasterServer).rfind("http://", 0), 0u);
    EXPECT_NE(std::string(GameTable[GAME_ETQW].MasterServer).find("/ipgetter/"), std::string::npos);
}

TEST(GameTable, ReinitialisingResetsTheSettingsAndKeepsTheRunTimeFields)
{
    // Restoring defaults during a scan must not move the scan's queue
    // position, the game's count or its tree node.
    Sandbox sandbox;
    InitGameTable();
    // A reference to the live entry, so the checks after the second call see what that call did to
    // it.
    GAME_INFO& q3 = GameTable[GAME_Q3];
    q3.ServerCount = 12;
    q3.ScanIndex = 5;
    // Any non-null address will do, since it is only compared and not followed.
    q3.TreeItem = &sandbox;
    // Unlike the count, scan position and tree node, this link is not preserved but set again, so
    // even a null is repaired.
    q3.Servers = nullptr;
    // These settings all differ from their defaults, so a field that the second call skipped would
    // be noticed.
    q3.ViewFlags = 4;
    q3.FilterHideFull = 1;
    q3.MasterServerPort = 1;
    CopyText(q3.MasterServer, "127.0.0.1");
    InitGameTable();
    EXPECT_EQ(q3.ServerCount, 12);
    EXPECT_EQ(q3.ScanIndex, 5);
    EXPECT_EQ(q3.TreeItem, &sandbox);
    EXPECT_EQ(q3.Servers, &GameServers(GAME_Q3));
    EXPECT_EQ(q3.ViewFlags, 0);
    EXPECT_EQ(q3.FilterHideFull, 0);
    EXPECT_EQ(q3.MasterServerPort, 27950);
    EXPECT_STRNE(q3.MasterServer, "127.0.0.1");
}

TEST(GameTable, SnapshotCopiesTheSettingsAndNoRunTimeField)
{
    Sandbox sandbox;
    InitGameTable();
    GAME_INFO& live = GameTable[GAME_Q4];
    // Non-zero values make a run-time field that slipped into the copy visible below.
    live.ServerCount = 7;
    live.ScanIndex = 3;
    live.TreeItem = &sandbox;
    live.FilterMod = 0x42;
    CopyText(live.Cmd, "+set fs_game x");

    // Returned by value, so later changes to the live entry do not reach the copy.
    const GAME_INFO copy = GameSettingsSnapshot(GAME_Q4);
    EXPECT_EQ(copy.FilterMod, 0x42);
    EXPECT_STREQ(copy.Cmd, "+set fs_game x");
    EXPECT_STREQ(copy.GameName, "Quake 4");
    EXPECT_EQ(copy.DefaultPort, 28004);
    EXPECT_EQ(copy.ServerCount, 0);
    EXPECT_EQ(copy.ScanIndex, 0);
    EXPECT_EQ(copy.TreeItem, nullptr);
    // With no list pointer, the holder of a snapshot cannot reach the live servers through it.
    EXPECT_EQ(copy.Servers, nullptr);
}

TEST(GameTable, IconIndexPerGameAndFallback)
{
    // Listed in game number order; the icon numbers follow no formula, so each one is written out.
    const int expected[MAX_GAMES] = {0, 22, 24, 21, 23, 26, 27, 25, 28};
    for (int g = 0; g < MAX_GAMES; ++g)
        EXPECT_EQ(GameIconIndex(g), expected[g]) << g;
    // 9 is the first number after the last game and -128 the lowest value of a signed byte; all of
    // them get 7, which no game uses.
    for (int outside : {-1, 9, 100, -128})
        EXPECT_EQ(GameIconIndex(outside), 7) << outside;
}
