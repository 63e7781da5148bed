// RefreshServerDetails: which query runs, and the current-server state it
// leaves behind for the detail views.
#include "Q3LoopbackResponder.h"
#include "Q3TestHelpers.h"

#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/Q3Query.h"
#include "protocol/Q4Query.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "support/HexFixture.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace q3test;

// Fixture that captures what RefreshServerDetails hands to the detail views. The receivers
// registered in SetUp write into this object, so shownPlayers and shownRules hold the latest
// delivery. No test resets them by hand, so a count that drops between two refreshes proves that
// the receivers were called again.
class ServerDetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server lists are process-wide and outlive a fixture, so each test starts by emptying
        // them.
        ClearAllServerLists();
        SetServerDetailsReceivers([this](PLAYER_INFO* p) { shownPlayers = PlayerRows(p); },
                                  [this](SERVER_RULES* r) { shownRules = Rules(r); });
    }
    void TearDown() override
    {
        // The registered lambdas capture `this`; replacing them with empty receivers keeps a later
        // refresh from writing into a destroyed fixture.
        SetServerDetailsReceivers({}, {});
        ForgetCurrentServer();
        ClearAllServerLists();
    }

    // Adds the responder's address to `game` and gives the stored record a
    // password that only the collection copy can carry.
    static SERVER_INFO AddStored(int game, const LoopbackResponder& server)
    {
        // The password goes in by copying the record out, changing it and writing it back.
        // WriteServerBack gets only the game and the record, so the record's own nIndex has to
        // name its place in the collection.
        int32_t index = AddServer(game, "127.0.0.1", server.Port(), false);
        SERVER_INFO stored;
        EXPECT_TRUE(CopyServerOut(game, index, stored));
        CopyText(stored.szRconPassword, "stored secret");
        EXPECT_TRUE(WriteServerBack(game, stored));
        return stored;
    }

    // The file name is appended without a separator, so UserDir() has to end in one.
    std::string LogText() const { return ReadWholeFile(m_sandbox.UserDir() + "Log.htm"); }

    // Rows are built inside the receiver, so the tests compare values and keep no pointer into the
    // player list.
    std::vector<PlayerRow> shownPlayers;
    RuleRows shownRules;
    Sandbox m_sandbox;
};

// Ample for a loopback answer; short where the test waits for silence.
constexpr int kAnswerMs = 2000;
constexpr int kSilenceMs = 200;

// Refreshes a record that lives only in this call's frame, as the list
// selection does, and hands back what the caller saw.
SERVER_INFO RefreshFromStack(int game, const SERVER_INFO& from, const char* map,
                             int timeoutMs = kAnswerMs)
{
    SERVER_INFO local = from;
    // Both texts are markers set before the query. The answer overwrites the map in `local`, so
    // meeting the old map later means that a copy was taken before the query; the password differs
    // from the one in AddStored, which tells the caller's record from the collection's.
    CopyText(local.szMapName, map);
    CopyText(local.szRconPassword, "caller's copy");
    SERVER_INFO* result = RefreshServerDetails(game, &local, timeoutMs);
    // The caller's own pointer comes back, so the answer is in `local`, and returning by value
    // carries it out before the frame ends.
    EXPECT_EQ(result, &local);
    return local;
}

// One refresh leaves three kinds of state, told apart by their texts: GetCurrentServer has the
// answered record (map "oasis"), GetCurrentServerTexts the values from before the query ("map
// before"), and GetCurrentServerRecord the collection's entry ("stored secret").
TEST_F(ServerDetailsTest, QueriesAndKeepsItsOwnCopies)
{
    LoopbackResponder server(LoadHexFixtureText("q3_status_et_two_players.hex"));
    SERVER_INFO stored = AddStored(GAME_ET, server);

    SERVER_INFO answered = RefreshFromStack(GAME_ET, stored, "map before");
    // The expected string is built with an explicit length, so exactly Q3_GETSTATUS_SIZE bytes are
    // compared.
    EXPECT_EQ(server.Request(), std::string(Q3_GETSTATUS, Q3_GETSTATUS_SIZE));
    EXPECT_STREQ(answered.szMapName, "oasis") << "queried in place";

    // ASSERT rather than EXPECT, because the next line indexes the vector and must not run when it
    // is empty.
    ASSERT_EQ(shownPlayers.size(), 2u);
    EXPECT_EQ(shownPlayers[0].team, "Axis");
    EXPECT_EQ(shownRules.size(), 12u);

    // The caller's frame is gone; the current server is our own copy.
    SERVER_INFO current;
    ASSERT_TRUE(GetCurrentServer(current));
    EXPECT_STREQ(current.szMapName, "oasis");
    EXPECT_STREQ(current.szServerName, "^1Red ^7Fox ^^ ET");
    // The copy carries no list heads; the two players and twelve rules above came through the
    // receivers.
    EXPECT_EQ(current.pPlayers, nullptr);
    EXPECT_EQ(current.pServerRules, nullptr);

    // Address, map and port as they were when the record was made current.
    CURRENT_SERVER_TEXTS texts = GetCurrentServerTexts();
    EXPECT_STREQ(texts.szAddress, "127.0.0.1");
    EXPECT_STREQ(texts.szMapName, "map before");
    EXPECT_EQ(texts.nPort, server.Port());

    // The whole-record copy comes from the collection, not from the caller.
    SERVER_INFO fromCollection = GetCurrentServerRecord();
    EXPECT_STREQ(fromCollection.szRconPassword, "stored secret");
    EXPECT_EQ(fromCollection.nIndex, stored.nIndex);
}

// Each case first fills the views from a server with two players, then refreshes a second server
// whose counts alone must remain. In the silent case the step from 2 players to 0 shows that the
// receivers are called even though no reply came.
TEST_F(ServerDetailsTest, ViewsShowOnlyTheServerRefreshedLast)
{
    struct Case {
        const char* name;
        const char* reply; // fixture; null: the server stays silent
        size_t players;
        size_t rules;
    };
    const Case cases[] = {
        {"a reply without players", "q3_status_empty_server.hex", 0, 4},
        {"no reply at all", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackResponder busy(LoadHexFixtureText("q3_status_et_two_players.hex"));
        RefreshFromStack(GAME_ET, AddStored(GAME_ET, busy), "m");
        ASSERT_EQ(shownPlayers.size(), 2u);

        // A null fixture becomes an empty reply, and the next line then uses the short timeout,
        // because a refresh without an answer waits for all of it.
        LoopbackResponder next(c.reply ? LoadHexFixtureText(c.reply) : std::string());
        RefreshFromStack(GAME_ET, AddStored(GAME_ET, next), "m", c.reply ? kAnswerMs : kSilenceMs);
        EXPECT_EQ(shownPlayers.size(), c.players);
        EXPECT_EQ(shownRules.size(), c.rules);
    }
}

// A record outside the collection is queried and becomes current, but there is no entry to copy
// for it. The state is then mixed: the texts follow the new record ("q3dm2") while the
// whole-record copy still belongs to the server before it.
TEST_F(ServerDetailsTest, IndexOutsideCollectionIsLoggedAndCopyKept)
{
    LoopbackResponder first(LoadHexFixtureText("q3_status_empty_server.hex"));
    SERVER_INFO stored = AddStored(GAME_Q3, first);
    // This refresh sets the whole-record copy, so finding "stored secret" at the end means that it
    // was kept and not merely that it was never touched.
    RefreshFromStack(GAME_Q3, stored, "q3dm1");
    ASSERT_STREQ(GetCurrentServerRecord().szRconPassword, "stored secret");

    LoopbackResponder second(LoadHexFixtureText("q3_status_empty_server.hex"));
    SERVER_INFO quickConnect = ZeroRecord(GAME_Q3);
    CopyText(quickConnect.szAddress, "127.0.0.1");
    quickConnect.nPort = second.Port();
    // The index has to be set explicitly, since a zero left in the record could name a stored
    // entry.
    quickConnect.nIndex = SERVER_INDEX_NONE;
    SERVER_INFO answered = RefreshFromStack(GAME_Q3, quickConnect, "q3dm2");

    EXPECT_TRUE(second.GotRequest()) << "the record is still queried";
    EXPECT_STREQ(answered.szServerName, "Empty");
    EXPECT_STREQ(GetCurrentServerRecord().szRconPassword, "stored secret");
    EXPECT_STREQ(GetCurrentServerTexts().szMapName, "q3dm2");

    // One level-40 line naming this source file and a line number.
    const std::string log = LogText();
    const std::string text = "Vector request out of scope at ServerDetails.cpp ";
    size_t at = log.find(text);
    ASSERT_NE(at, std::string::npos) << log;
    // Searching backwards from the message finds the tag that opens its own log line, so the
    // colour is checked on this entry and not on another.
    size_t lineStart = log.rfind("<font", at);
    ASSERT_NE(lineStart, std::string::npos);
    EXPECT_NE(log.substr(lineStart, at - lineStart).find("color=\"#FF0000\""), std::string::npos);
    // For a log text ending in "cpp 42</b>", `digits` points at the 4 and `digitsEnd` at the "<";
    // equal positions would mean that no digit follows.
    size_t digits = at + text.size();
    size_t digitsEnd = log.find_first_not_of("0123456789", digits);
    EXPECT_GT(digitsEnd, digits) << "no line number";
    EXPECT_EQ(log.compare(digitsEnd, 4, "</b>"), 0);
}

// Two ways to end with no current server: refreshing a null record, which also returns null, and
// calling ForgetCurrentServer.
TEST_F(ServerDetailsTest, NoRecordClearsTheCurrentServer)
{
    LoopbackResponder server(LoadHexFixtureText("q3_print_reply.hex"));
    SERVER_INFO stored = AddStored(GAME_ET, server);
    RefreshFromStack(GAME_ET, stored, "x");
    SERVER_INFO current;
    ASSERT_TRUE(GetCurrentServer(current));

    EXPECT_EQ(RefreshServerDetails(GAME_ET, nullptr, kAnswerMs), nullptr);
    EXPECT_FALSE(GetCurrentServer(current));

    // Makes a server current again, so that the last check depends on ForgetCurrentServer and not
    // on the null refresh above.
    RefreshFromStack(GAME_ET, stored, "y");
    ASSERT_TRUE(GetCurrentServer(current));
    ForgetCurrentServer();
    EXPECT_FALSE(GetCurrentServer(current));
}

// MAX_GAMES is the first value past the valid games. Nothing is sent and bAnswered stays 0, yet
// the record still becomes current. The index that is logged for GAME_Q3 in the test above leaves
// no such log entry here.
TEST_F(ServerDetailsTest, GameOutsideTableIsNotQueried)
{
    LoopbackResponder server(LoadHexFixtureText("q3_status_empty_server.hex"), 500);
    SERVER_INFO record = ZeroRecord(GAME_Q3);
    CopyText(record.szAddress, "127.0.0.1");
    record.nPort = server.Port();
    record.nIndex = SERVER_INDEX_NONE;

    SERVER_INFO result = RefreshFromStack(MAX_GAMES, record, "kept");
    EXPECT_FALSE(server.GotRequest());
    EXPECT_EQ(result.bAnswered, 0);
    EXPECT_STREQ(GetCurrentServerTexts().szMapName, "kept");
    SERVER_INFO current;
    EXPECT_TRUE(GetCurrentServer(current));
    EXPECT_EQ(LogText().find("Vector request out of scope"), std::string::npos);
}

TEST_F(ServerDetailsTest, IdTech4GamesGetTheirOwnQuery)
{
    for (int game : {GAME_ETQW, GAME_Q4}) {
        SCOPED_TRACE("game " + std::to_string(game));
        // The reply is empty because only the outgoing request matters here; each game therefore
        // costs one full kSilenceMs wait.
        LoopbackResponder server("");
        SERVER_INFO stored = AddStored(game, server);
        RefreshFromStack(game, stored, "m", kSilenceMs);
        // The length is passed along with the pointer, so the comparison does not depend on a
        // terminator in the request.
        EXPECT_EQ(server.Request(), std::string(reinterpret_cast<const char*>(Q4_REQUEST), Q4_REQUEST_SIZE));
    }
}

} // namespace
