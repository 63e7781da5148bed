// Joining a server end to end: the game's command line, the record stored
// back, the game chosen for the details refresh, the companion program, the
// tray, and the notice to the IRC client.
#include "LaunchTestKit.h"

#include "launch/JoinServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace launchtest;
using Words = std::vector<std::string>;

// Fixture for whole joins: Enemy Territory points to a fake program that records its arguments and
// folder, so a test calls JoinServer and then reads the runs, boxes, stored records and ui
// counters. Tests that need another game set up its table entry themselves.
class JoinTest : public LaunchTest {
protected:
    void SetUp() override
    {
        // The base goes first, so nothing it sets can overwrite the game entry filled in below.
        LaunchTest::SetUp();
        std::filesystem::create_directories(box.Path("games/et"));
        CopyText(GameTable[GAME_ET].Path, FakeProgram("games/et", "etl"));
        CopyText(GameTable[GAME_ET].Cmd, "");
    }

    // A record stored in game `game`'s collection; returns its copy as the list hands it out.
    static SERVER_INFO Stored(int game, int32_t port, uint8_t joinCount = 0)
    {
        int32_t index = AddServer(game, "127.0.0.1", port, false);
        SERVER_INFO record;
        EXPECT_TRUE(CopyServerOut(game, index, record));
        // The count is set in the copy and written back, so the collection and the returned record
        // agree. Tests use the copy's nIndex to read the record again after a join.
        record.cJoinCount = joinCount;
        EXPECT_TRUE(WriteServerBack(game, record));
        return record;
    }

    // Creates a WeeChat FIFO in $WEECHAT_HOME and opens its reading end.
    int OpenNoticeFifo()
    {
        std::filesystem::create_directories(box.Path("weechat"));
        std::string path = box.Path("weechat/weechat_fifo_4242");
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // Opening a FIFO for reading normally waits for a writer; O_NONBLOCK returns at once,
        // before the join has written anything. The caller closes the descriptor.
        return ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
};

TEST_F(JoinTest, GameGetsConnectPasswordAndExtraWordsAsSeparateArguments)
{
    CopyText(GameTable[GAME_ET].Cmd, "+set fs_game etpro +name \"Big Bob\"");
    struct Case {
        const char* name;
        uint8_t needPass;
        const char* password;
        const char* serverName;
        Words expected;
    };
    // The three rows share the extra words, so differences can come only from the record. The
    // password must arrive with its quotes as one argument, and the last row's server name, with
    // its line break and + words, must not appear at all.
    const Case cases[] = {
        {"public", 0, "", "Public Server",
         {"+connect", "127.0.0.1:27960", "+password", "", "+set", "fs_game", "etpro", "+name",
          "Big Bob"}},
        {"private, blanks and quotes in one argument", 1, "my \"pass\" word", "Private Server",
         {"+connect", "127.0.0.1:27960", "+password", "my \"pass\" word", "+set", "fs_game",
          "etpro", "+name", "Big Bob"}},
        {"hostile name stays out", 0, "", "x\n+quit \"; rm -rf ~ +exec evil.cfg",
         {"+connect", "127.0.0.1:27960", "+password", "", "+set", "fs_game", "etpro", "+name",
          "Big Bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run records of the previous row would otherwise be counted again.
        std::filesystem::remove_all(box.Path("runs"));
        std::filesystem::create_directories(box.Path("runs"));
        SERVER_INFO record = TypedRecord(GAME_ET, 27960);
        record.bNeedPass = c.needPass;
        CopyText(record.szPrivatePassword, c.password);
        CopyText(record.szServerName, c.serverName);

        JoinServer(record, GameTable[GAME_ET]);
        std::vector<ProgramRun> runs = WaitForRuns("etl");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].args, c.expected);
        EXPECT_EQ(runs[0].cwd, RealPath(box.Path("games/et")));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(JoinTest, JoinCountAndPasswordAreStoredBack)
{
    // The same answer is ready for every row, so a password stored for a public server would show
    // that it was asked for or saved wrongly.
    ui.typedPassword = "typed secret";
    struct Case {
        const char* name;
        uint8_t countBefore;
        uint8_t needPass;
        uint8_t countAfter;
        const char* passwordAfter;
    };
    // The count is one byte: 255 plus 1 is 256, which is stored as 0.
    const Case cases[] = {
        {"first join", 0, 0, 1, ""},
        {"byte wraps", 255, 0, 0, ""},
        {"private server keeps the typed password", 7, 1, 8, "typed secret"},
    };
    // The ui counter isn't reset between rows, so the expected value is a running total. needPass
    // adds 0, 0 and 1, giving 0, 0 and 1 prompts.
    int prompts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SERVER_INFO record = Stored(GAME_ET, 27960, c.countBefore);
        record.bNeedPass = c.needPass;
        JoinServer(record, GameTable[GAME_ET]);
        prompts += c.needPass;
        EXPECT_EQ(ui.passwordPrompts, prompts) << "asked only when the server needs a password";

        SERVER_INFO after;
        // Read from the collection and not from the local record, since the stored copy is what
        // must have changed.
        ASSERT_TRUE(CopyServerOut(GAME_ET, record.nIndex, after));
        EXPECT_EQ(after.cJoinCount, c.countAfter);
        EXPECT_STREQ(after.szPrivatePassword, c.passwordAfter);
        // The next row stores the same address and port again and must start with a fresh record
        // holding its own count.
        ClearAllServerLists();
    }
}

TEST_F(JoinTest, TypedRecordIsNeverStoredBack)
{
    SERVER_INFO stored = Stored(GAME_ET, 27960, 3);
    ASSERT_EQ(stored.nIndex, 0);
    SERVER_INFO typed = TypedRecord(GAME_ET, 27960); // same server, but held in no collection
    // Needing a password makes the join produce two values that could be stored by mistake, the
    // count and the typed password. Both are checked below.
    typed.bNeedPass = 1;
    ui.typedPassword = "typed";

    JoinServer(typed, GameTable[GAME_ET]);

    ASSERT_EQ(WaitForRuns("etl").size(), 1u);
    // Index 3 is the word after "+password": 0 is +connect, 1 the address and 2 +password.
    EXPECT_EQ(WaitForRuns("etl")[0].args[3], "typed") << "the typed password is used for this join";
    SERVER_INFO after;
    ASSERT_TRUE(CopyServerOut(GAME_ET, 0, after));
    EXPECT_EQ(after.cJoinCount, 3);
    EXPECT_STREQ(after.szPrivatePassword, "");
    // The typed server must not be added as a second record either.
    EXPECT_EQ(ServerRecordCount(GAME_ET), 1u);
}

TEST_F(JoinTest, DetailsAreRefreshedInTheCollectionTheRecordLivesIn)
{
    // Every game's collection holds a record at index 0 named after its game;
    // the refresh copies the record of the game it uses.
    for (int game = 0; game < MAX_GAMES; ++game) {
        // The ports start at 40000, away from those in the cases, so a stored record can't be
        // mistaken for the one being joined.
        SERVER_INFO record = Stored(game, 40000 + game);
        CopyText(record.szServerName, "stored in game " + std::to_string(game));
        ASSERT_TRUE(WriteServerBack(game, record));
    }
    // No row expects this game, so a refresh that used the selected game would show the wrong
    // name.
    g_currentGame = GAME_Q4;

    struct Case {
        const char* name;
        int recordGame;
        int32_t port;
        int joinedWith;
        const char* refreshedAs;
    };
    const Case cases[] = {
        {"Quake 3 on Enemy Territory's port stays Quake 3", GAME_Q3, 27960, GAME_Q3, "stored in game 2"},
        {"Call of Duty 4 on the port three games share", GAME_COD4, 28960, GAME_COD4, "stored in game 8"},
        {"a typed record: the joining game", -1, 27733, GAME_ETQW, "stored in game 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SERVER_INFO record = TypedRecord(c.recordGame, c.port);
        // Index 0 is valid in every collection, so the name that comes back depends on the chosen
        // game alone.
        record.nIndex = 0;
        JoinServer(record, GameTable[c.joinedWith]);
        EXPECT_STREQ(GetCurrentServerRecord().szServerName, c.refreshedAs);
        SERVER_INFO current;
        ASSERT_TRUE(GetCurrentServer(current));
        // The current server is still the joined one: the first row expects port 27960, not the
        // 40002 of the record stored in game 2.
        EXPECT_EQ(current.nPort, c.port);
    }
    // This log line would mean that an index was used outside its collection.
    EXPECT_EQ(ReadWholeFile(box.UserDir() + "Log.htm").find("Vector request out of scope"), std::string::npos);
}

TEST_F(JoinTest, CompanionProgramStartsOnceWhileItsWindowIsOpen)
{
    CopyText(AppSettings.OptionalExePath, FakeProgram("voice", "ts"));
    // The quotes sit inside a word, so nickname="A B" stays part of the first argument and just
    // loses its quotes.
    CopyText(AppSettings.OptionalExeCmd, "127.0.0.1?nickname=\"A B\" -nosplash");
    CopyText(AppSettings.OptionalExeWindowName, "TEAMSPEAK 2");
    AppSettings.OptionalExeEnable = 1;

    JoinServer(TypedRecord(GAME_ET, 27960), GameTable[GAME_ET]);
    std::vector<ProgramRun> runs = WaitForRuns("ts");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, (Words{"127.0.0.1?nickname=A B", "-nosplash"}));
    // The whole list is compared: one lookup, with the configured title unchanged.
    EXPECT_EQ(g_lookedUpTitles, Words{"TEAMSPEAK 2"});

    g_windowOpen = true; // it is running now
    JoinServer(TypedRecord(GAME_ET, 27960), GameTable[GAME_ET]);
    // The second game run proves that the second join got this far. The pause then gives a wrongly
    // started companion time to record itself before it is counted.
    ASSERT_EQ(WaitForRuns("etl", 2).size(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Runs("ts").size(), 1u);
}

TEST_F(JoinTest, CompanionProgramSwitchedOffIsNotStarted)
{
    CopyText(AppSettings.OptionalExePath, FakeProgram("voice", "ts"));
    // The path is valid, so the switch alone keeps the program from starting.
    AppSettings.OptionalExeEnable = 0;

    JoinServer(TypedRecord(GAME_ET, 27960), GameTable[GAME_ET]);
    ASSERT_EQ(WaitForRuns("etl").size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Runs("ts").empty());
}

TEST_F(JoinTest, HidesToTrayOnlyAfterTheGameStarted)
{
    SERVER_INFO record = Stored(GAME_ET, 27960);
    AppSettings.mIRCEnable = 1; // no client: its box would follow a start

    // An empty path makes the launch fail, and everything that follows a start has to be left out:
    // hiding, counting and the notice.
    GameTable[GAME_ET].Path[0] = '\0';
    JoinServer(record, GameTable[GAME_ET]);
    EXPECT_EQ(ui.hides, 0);
    ASSERT_EQ(boxes.shown.size(), 1u) << "the path box, and no notice attempt after it";
    EXPECT_EQ(boxes.shown[0].caption, "Error!");
    SERVER_INFO after;
    ASSERT_TRUE(CopyServerOut(GAME_ET, record.nIndex, after));
    EXPECT_EQ(after.cJoinCount, 0) << "a game that did not start is not played before";

    CopyText(GameTable[GAME_ET].Path, FakeProgram("games/et", "etl"));
    // The same stored record is joined again with a working path, so its count goes from 0 to 1
    // and the window hides for the first time.
    JoinServer(after, GameTable[GAME_ET]);
    EXPECT_EQ(ui.hides, 1);
    ASSERT_EQ(WaitForRuns("etl").size(), 1u);
    ASSERT_TRUE(CopyServerOut(GAME_ET, record.nIndex, after));
    EXPECT_EQ(after.cJoinCount, 1);
}

TEST_F(JoinTest, CancelAtThePasswordPromptCallsTheJoinOff)
{
    SERVER_INFO record = Stored(GAME_ET, 27960, 2);
    record.bNeedPass = 1;
    ui.cancels = true;
    // If the cancel were ignored, this text would turn up in the stored record checked at the end.
    ui.typedPassword = "never used";
    AppSettings.mIRCEnable = 1; // a notice attempt would show its box

    JoinServer(record, GameTable[GAME_ET]);

    EXPECT_EQ(ui.passwordPrompts, 1);
    // Time for a wrongly started game to record its run.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Runs("etl").empty()) << "no game";
    EXPECT_EQ(ui.hides, 0);
    EXPECT_TRUE(boxes.shown.empty());
    SERVER_INFO after;
    ASSERT_TRUE(CopyServerOut(GAME_ET, record.nIndex, after));
    EXPECT_EQ(after.cJoinCount, 2) << "no join counted, so no new entry in played before";
    EXPECT_STREQ(after.szPrivatePassword, "");
}

TEST_F(JoinTest, NoticeGoesToTheChatClientAsOneLine)
{
    int reader = OpenNoticeFifo();
    ASSERT_GE(reader, 0);
    AppSettings.mIRCEnable = 1;

    struct Case {
        const char* name;
        const char* serverName;
        uint8_t needPass;
        const char* line;
    };
    const Case cases[] = {
        {"private", "^1Fun ^7Server", 1,
         "*/ame joing server ^1Fun ^7Server (et IP 127.0.0.1:27960 Private)\n"},
        {"public", "Public", 0, "*/ame joing server Public (et IP 127.0.0.1:27960 )\n"},
        {"a name cannot add a command", "Evil\r\n/quit\n*/exec rm", 0,
         "*/ame joing server Evil/quit*/exec rm (et IP 127.0.0.1:27960 )\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SERVER_INFO record = TypedRecord(GAME_ET, 27960);
        CopyText(record.szServerName, c.serverName);
        record.bNeedPass = c.needPass;
        JoinServer(record, GameTable[GAME_ET]);
        // The whole text is compared, so an additional line would fail the row. Reading also
        // empties the pipe for the next one.
        EXPECT_EQ(ReadAvailable(reader), c.line);
    }
    EXPECT_TRUE(boxes.shown.empty());
    ::close(reader);
}

TEST_F(JoinTest, WithoutChatClientTheBoxFollowsTheStartedGame)
{
    AppSettings.mIRCEnable = 1;
    // A FIFO that nobody reads any more (its WeeChat ended) does not count.
    std::filesystem::create_directories(box.Path("weechat"));
    ASSERT_EQ(::mkfifo(box.Path("weechat/weechat_fifo_4242").c_str(), 0600), 0);

    JoinServer(TypedRecord(GAME_ET, 27960), GameTable[GAME_ET]);

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "") << "the system's default caption";
    EXPECT_EQ(boxes.shown[0].text, "mIRC is unavailable.");
    // The missing client affects the notice alone; the game has started, so the window still
    // hides.
    EXPECT_EQ(ui.hides, 1);
    EXPECT_EQ(WaitForRuns("etl").size(), 1u);
}

TEST_F(JoinTest, BuddyJoinUsesTheRecordsOwnGame)
{
    std::filesystem::create_directories(box.Path("games/q3"));
    CopyText(GameTable[GAME_Q3].Path, FakeProgram("games/q3", "quake3"));
    CopyText(GameTable[GAME_Q3].Cmd, "+set q3 1");
    Stored(GAME_Q3, 27961);
    // This second record makes index 2 the first free one, so the first call below asks just past
    // the end.
    SERVER_INFO wanted = Stored(GAME_Q3, 27962);

    EXPECT_FALSE(JoinBuddyServer(GAME_Q3, 2)) << "the key names no record";
    // Nothing was stored for Enemy Territory, so the same index names no record there.
    EXPECT_FALSE(JoinBuddyServer(GAME_ET, wanted.nIndex)) << "not in that game's collection";
    EXPECT_TRUE(JoinBuddyServer(GAME_Q3, wanted.nIndex));

    std::vector<ProgramRun> runs = WaitForRuns("quake3");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, (Words{"+connect", "127.0.0.1:27962", "+password", "", "+set", "q3", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Runs("etl").empty());
    // One hide for three calls: the two refused joins started nothing.
    EXPECT_EQ(ui.hides, 1);
}

} // namespace
