/*
 * Runs DeleteAllServers against saved server lists and then compares memory, files, table counts,
 * UI reports and message boxes. The fixture fills the lists and writes them to disk before each
 * test; one test covers the paths that must leave everything alone, the other the confirmed
 * deletion. The scripted answer and the global bRefreshRunning choose the path, so both have to be
 * in place before the call.
 */
#include "commands/DeleteAllServers.h"

#include "scan/RefreshFlags.h"
#include "storage/PasswordStore.h"
#include "support/Recorders.h"
#include "storage/ServerListTestKit.h"

#include <gtest/gtest.h>

namespace {

class DeleteAllServersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ET stays inactive yet gets a server below, which shows that deletion reaches inactive
        // games while the count reports cover only Q3 and COD4.
        for (int game = 0; game < MAX_GAMES; ++game)
            GameTable[game].Active = (game == GAME_Q3 || game == GAME_COD4);
        SERVER_INFO withPassword = MakeServer("198.51.100.9", 27960);
        CopyText(withPassword.szRconPassword, "keep me");
        PutServers(GAME_Q3, {withPassword, MakeServer("198.51.100.10", 27960)});
        PutServers(GAME_ET, {MakeServer("198.51.100.11", 27960)});
        // Needs the lists filled first; the files written here are what the tests later expect to
        // find kept or gone.
        SaveAllServerLists();
        GameTable[GAME_Q3].ServerCount = 2;
        GameTable[GAME_ET].ServerCount = 1;
        WriteWholeFile(ListPath(GAME_ET) + "_backup", "backup");
    }
    // The flag is global, so a value left set by the last case would make the next test's deletion
    // refuse to run.
    void TearDown() override { bRefreshRunning = false; }

    ServerListScene scene;
    RecordingEngineEvents ui;
    ScriptedMessageBoxes boxes;
};

TEST_F(DeleteAllServersTest, ChangesNothingUnlessConfirmedAndIdle)
{
    struct Case {
        const char* name;
        MsgAnswer answer;
        bool refreshing;
        size_t boxes;
    };
    // Confirmation comes before the refresh check: OK during a refresh shows the question and then
    // the refusal, two boxes, while Cancel ends after the question.
    const Case cases[] = {
        {"cancelled", MsgAnswer::Cancel, false, 1},
        {"refresh running, OK", MsgAnswer::Ok, true, 2},
        {"refresh running, Cancel", MsgAnswer::Cancel, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes from earlier cases would otherwise add to the count and shift the indexes used
        // below.
        boxes.shown.clear();
        boxes.Answer(c.answer);
        bRefreshRunning = c.refreshing;

        DeleteAllServers();

        ASSERT_EQ(boxes.shown.size(), c.boxes);
        EXPECT_EQ(boxes.shown[0].caption, "Warning!");
        EXPECT_EQ(boxes.shown[0].text,
                  "Are you sure you want to delete all servers including favorites?");
        EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Warning);
        if (c.boxes == 2) {
            EXPECT_EQ(boxes.shown[1].caption, "Warning!");
            EXPECT_EQ(boxes.shown[1].text, "You can't delete while scanning/updating servers!");
            EXPECT_EQ(boxes.shown[1].buttons, MsgButtons::OkCancel);
            EXPECT_EQ(boxes.shown[1].icon, MsgIcon::Warning);
        }
        EXPECT_EQ(ServersOf(GAME_Q3).size(), 2u);
        EXPECT_EQ(GameTable[GAME_Q3].ServerCount, 2);
        EXPECT_TRUE(FileExists(ListPath(GAME_Q3)));
        EXPECT_EQ(ui.itemCount, -1) << "the list was left alone";
        EXPECT_TRUE(ui.serverCounts.empty());
    }
}

TEST_F(DeleteAllServersTest, ConfirmedDeletesListsAndFilesButKeepsBackupsAndPasswords)
{
    boxes.Answer(MsgAnswer::Ok);

    DeleteAllServers();

    for (int game = 0; game < MAX_GAMES; ++game) {
        EXPECT_TRUE(ServersOf(game).empty()) << game;
        EXPECT_EQ(GameTable[game].ServerCount, 0) << game;
        EXPECT_FALSE(FileExists(ListPath(game))) << game;
    }
    EXPECT_EQ(ReadWholeFile(ListPath(GAME_ET) + "_backup"), "backup");
    EXPECT_EQ(ui.itemCount, 0);
    // ET's count also went from 1 to 0, but as an inactive game it gets no report.
    EXPECT_EQ(ui.serverCounts, (std::vector<std::pair<int, int>>{{GAME_Q3, 0}, {GAME_COD4, 0}}));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].caption, "Info");
    EXPECT_EQ(boxes.shown[1].text, "Master serverlist deleted!");
    EXPECT_EQ(boxes.shown[1].buttons, MsgButtons::Ok);

    // The server comes back from a master without its password; saving and
    // loading it again must find the stored one.
    PutServers(GAME_Q3, {MakeServer("198.51.100.9", 27960)});
    SaveServerList(GAME_Q3);
    // Emptying memory makes the load rebuild the record from disk, so the password found below
    // cannot be a leftover.
    ClearAllServerLists();
    LoadServerList(GAME_Q3);
    ASSERT_EQ(ServersOf(GAME_Q3).size(), 1u);
    EXPECT_STREQ(ServersOf(GAME_Q3)[0].szRconPassword, "keep me");
}

} // namespace
