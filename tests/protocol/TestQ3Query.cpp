// The Quake III-family query end to end over loopback: request forms, field
// updates, failure counting, receivers and list ownership.
#include "Q3LoopbackResponder.h"
#include "Q3TestHelpers.h"

#include "protocol/CountryLookup.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/Q3Query.h"
#include "support/HexFixture.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace q3test;

// What the registered receivers saw.
struct Registered {
    // Both receivers take this lock before they write. SetUp and the test bodies touch the fields
    // without it, so they may do so just while no query is running.
    std::mutex lock;
    int playersCalls = 0;
    SERVER_INFO* playersRecord = nullptr;
    std::vector<PlayerRow> players;
    std::vector<int32_t> updated;
    // When set, OnPlayersReceived swaps the record's rule list for this one
    // and keeps the one it found in `swappedOut`.
    SERVER_RULES* swapIn = nullptr;
    SERVER_RULES* swappedOut = nullptr;
};
// The receivers are plain functions without a context argument, so what they see has to pass
// through a global. It outlives each test, hence the reset in SetUp.
Registered g_seen;

void OnPlayers(PLAYER_INFO* players, SERVER_INFO* record)
{
    std::lock_guard<std::mutex> guard(g_seen.lock);
    ++g_seen.playersCalls;
    g_seen.playersRecord = record;
    g_seen.players = PlayerRows(players);
    // This happens in the middle of the query, so the query finds a list on the record that is not
    // the one it put there.
    if (g_seen.swapIn) {
        g_seen.swappedOut = record->pServerRules;
        record->pServerRules = g_seen.swapIn;
    }
}

void OnUpdated(int32_t nIndex)
{
    std::lock_guard<std::mutex> guard(g_seen.lock);
    g_seen.updated.push_back(nIndex);
}

class Q3QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the receivers are registered. A swapIn left from an earlier test would
        // point at a freed list, and OnPlayers would hang that on the next record.
        g_seen.playersCalls = 0;
        g_seen.playersRecord = nullptr;
        g_seen.players.clear();
        g_seen.updated.clear();
        g_seen.swapIn = g_seen.swappedOut = nullptr;
        Q3_SetReceivers(OnUpdated, OnPlayers, nullptr);
    }
    void TearDown() override
    {
        Q3_SetReceivers(nullptr, nullptr, nullptr);
    }

    // Ample for a loopback answer; short where the test waits for silence.
    static constexpr int kAnswerMs = 2000;
    static constexpr int kSilenceMs = 200;

    // A record of `game` pointing at the responder; country known already.
    static SERVER_INFO RecordFor(int game, const LoopbackResponder& server)
    {
        SERVER_INFO record = ZeroRecord(game);
        CopyText(record.szAddress, "127.0.0.1");
        record.nPort = server.Port();
        record.nIndex = 42;
        record.dwPing = PING_NO_ANSWER;
        // An index such as 12 together with a non-empty code keeps the query from looking the
        // country up, as the last test shows.
        record.cCountryIndex = 12;
        CopyText(record.szCountryCode, "de");
        CopyText(record.szCountry, "Germany");
        return record;
    }

    std::string LogText() const { return ReadWholeFile(m_sandbox.UserDir() + "Log.htm"); }

    Sandbox m_sandbox;
};

TEST_F(Q3QueryTest, AnswerFillsRecordAndFeedsReceivers)
{
    LoopbackResponder server(LoadHexFixtureText("q3_status_et_two_players.hex"));
    SERVER_INFO record = RecordFor(GAME_ET, server);
    // An answer neither clears this count nor adds to it: 3 goes in and 3 is expected back.
    record.cFailures = 3;
    record.bNew = 1;

    std::vector<PlayerRow> shownPlayers;
    RuleRows shownRules;
    // Both receivers copy what they are handed. The record's list pointers are null once the call
    // returns, so the rows have to be taken inside the callbacks.
    Q3_QueryAndNotify(
        &record, kAnswerMs, [&](PLAYER_INFO* players) { shownPlayers = PlayerRows(players); },
        [&](SERVER_RULES* rules) { shownRules = Rules(rules); });

    EXPECT_EQ(server.Request(), std::string(Q3_GETSTATUS, Q3_GETSTATUS_SIZE));
    // The literal 14 pins the length by itself. The comparison above takes its expected text from
    // named constants and would follow them if they changed.
    EXPECT_EQ(server.Request().size(), 14u);

    EXPECT_STREQ(record.szServerName, "^1Red ^7Fox ^^ ET");
    EXPECT_STREQ(record.szMapName, "oasis");
    EXPECT_EQ(record.nPlayers, 2);
    EXPECT_EQ(record.nMaxPlayers, 16);
    EXPECT_EQ(record.wModFlag, 2);
    EXPECT_GE(record.dwPing, 0);
    EXPECT_LT(record.dwPing, 2000);
    EXPECT_EQ(record.cFailures, 3);
    EXPECT_EQ(record.bNew, 0);
    EXPECT_EQ(record.bAnswered, 1);
    // Null although both receivers were passed. This differs from Q4_QueryServer, where the lists
    // then stay on the record for the caller.
    EXPECT_EQ(record.pPlayers, nullptr);
    EXPECT_EQ(record.pServerRules, nullptr);

    const std::vector<PlayerRow> expected = {{12, 48, "^1Red Fox ^^x", "Axis"}, {0, 999, "", "Allies"}};
    EXPECT_EQ(shownPlayers, expected);
    ASSERT_EQ(shownRules.size(), 12u);
    EXPECT_EQ(shownRules.front(), (std::pair<std::string, std::string>("sv_hostname", "^1Red ^7Fox ^^ ET")));
    EXPECT_EQ(g_seen.playersCalls, 1);
    EXPECT_EQ(g_seen.playersRecord, &record);
    EXPECT_EQ(g_seen.players, expected);
    EXPECT_EQ(g_seen.updated, std::vector<int32_t>{42});
}

TEST_F(Q3QueryTest, RequestFormFollowsTheGame)
{
    const std::string status = LoadHexFixtureText("q3_status_empty_server.hex");
    const std::string warsow = LoadHexFixtureText("q3_info_warsow_teams.hex");
    // GAME_WARSOW is the one game in this list that is asked with the getinfo form; the other six
    // get getstatus.
    for (int game : {GAME_ET, GAME_Q3, GAME_RTCW, GAME_COD, GAME_COD2, GAME_WARSOW, GAME_COD4}) {
        SCOPED_TRACE("game " + std::to_string(game));
        const bool isWarsow = game == GAME_WARSOW;
        // The reply is chosen to go with the request form: the Warsow one carries teams and four
        // players, the other no players at all.
        LoopbackResponder server(isWarsow ? warsow : status);
        SERVER_INFO record = RecordFor(game, server);
        std::vector<PlayerRow> shown;
        EXPECT_EQ(Q3_QueryServer(&record, kAnswerMs, [&](PLAYER_INFO* p) { shown = PlayerRows(p); }), 0);
        if (isWarsow) {
            EXPECT_EQ(server.Request(), std::string(Q3_GETINFO, Q3_GETINFO_SIZE));
            EXPECT_EQ(server.Request().size(), 12u);
            ASSERT_EQ(shown.size(), 4u);
            EXPECT_EQ(shown[1].team, "Red");
            EXPECT_EQ(record.nPlayers, 4);
        } else {
            EXPECT_EQ(server.Request(), std::string(Q3_GETSTATUS, Q3_GETSTATUS_SIZE));
            EXPECT_TRUE(shown.empty()) << "no players: the player receiver is not called";
            EXPECT_EQ(record.nPlayers, 0);
        }
        EXPECT_EQ(record.bAnswered, 1);
    }
}

// No answer: one more failure, the ping stays "no answer", nothing else moves.
// The count stops at 127 instead of wrapping to a negative number.
TEST_F(Q3QueryTest, SilenceCountsOneFailure)
{
    // After 126 comes 127, the largest int8_t. One more step would wrap to -128, so 127 has to
    // stay.
    struct Case {
        int8_t before;
        int8_t after;
    } cases[] = {{0, 1}, {126, 127}, {127, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE("cFailures " + std::to_string(c.before));
        LoopbackResponder server("");
        SERVER_INFO record = RecordFor(GAME_Q3, server);
        record.cFailures = c.before;
        record.dwPing = 55;
        record.bAnswered = 1;
        CopyText(record.szServerName, "Old name");
        // The copy is taken after the markers are set, and just two fields are then changed in it.
        // Comparing the whole struct shows that the rest, such as the old name and bAnswered, was
        // left as it was.
        SERVER_INFO expected = record;
        expected.cFailures = c.after;
        expected.dwPing = PING_NO_ANSWER;

        bool called = false;
        EXPECT_EQ(Q3_QueryServer(&record, kSilenceMs, [&](PLAYER_INFO*) { called = true; },
                                 [&](SERVER_RULES*) { called = true; }),
                  0);
        EXPECT_TRUE(server.GotRequest());
        EXPECT_EQ(std::memcmp(&record, &expected, sizeof(record)), 0);
        EXPECT_FALSE(called);
    }
    EXPECT_EQ(g_seen.playersCalls, 0);
}

// A print reply is an answer without server data: it yields a ping, but counts no failure, leaves
// bNew set and reaches no receiver.
TEST_F(Q3QueryTest, PrintReplySetsOnlyThePing)
{
    LoopbackResponder server(LoadHexFixtureText("q3_print_reply.hex"));
    SERVER_INFO record = RecordFor(GAME_ET, server);
    record.cFailures = 2;
    record.bNew = 1;
    SERVER_INFO before = record;

    bool called = false;
    EXPECT_EQ(Q3_QueryServer(&record, kAnswerMs, [&](PLAYER_INFO*) { called = true; },
                             [&](SERVER_RULES*) { called = true; }),
              0);
    EXPECT_NE(record.dwPing, PING_NO_ANSWER);
    // The measured ping cannot be predicted, so it is copied into the snapshot before the whole
    // records are compared.
    before.dwPing = record.dwPing;
    EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);
    EXPECT_FALSE(called);
    EXPECT_EQ(g_seen.playersCalls, 0);
}

TEST_F(Q3QueryTest, UnresolvableHostOrNoRecordGivesMinusOne)
{
    // The blank makes the resolver refuse the name itself: no DNS query
    // leaves the machine, unlike a plain "host.invalid".
    SERVER_INFO record = ZeroRecord(GAME_Q3);
    CopyText(record.szAddress, "no such host.invalid");
    record.nPort = 27960;
    record.dwPing = 123;
    record.cFailures = 1;
    record.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
    // With -1 nothing may change: no failure is counted, the ping stays 123 and the country is not
    // looked up although its index asks for it.
    SERVER_INFO before = record;
    EXPECT_EQ(Q3_QueryServer(&record, kAnswerMs), -1);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);

    EXPECT_EQ(Q3_QueryServer(nullptr, kAnswerMs), -1);
    Q3_QueryAndNotify(nullptr, kAnswerMs);
    EXPECT_TRUE(g_seen.updated.empty());
}

// Datagrams longer than 10240 bytes are cut there: the line past the cut is lost.
TEST_F(Q3QueryTest, OversizedDatagramIsCutAtTheLimit)
{
    const std::string full = LoadHexFixtureText("q3_status_oversized_10240.hex");
    // The fixture fills the limit exactly, so the line appended next lies wholly beyond the cut.
    // With a shorter fixture part of that line would get through.
    ASSERT_EQ(full.size(), 10240u);
    LoopbackResponder server(full + "1 2 \"beyond the limit\"\n");
    SERVER_INFO record = RecordFor(GAME_Q3, server);
    std::vector<PlayerRow> shown;
    EXPECT_EQ(Q3_QueryServer(&record, kAnswerMs, [&](PLAYER_INFO* p) { shown = PlayerRows(p); }), 0);
    EXPECT_EQ(record.nPlayers, 174);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().name.find("beyond"), std::string::npos);
}

// Lists left on a record by an earlier query are released before this one
// (the leak checker of the sanitizer build sees it if not).
TEST_F(Q3QueryTest, ReleasesListsLeftOnTheRecord)
{
    LoopbackResponder server(LoadHexFixtureText("q3_status_empty_server.hex"));
    SERVER_INFO record = RecordFor(GAME_Q3, server);
    // Ownership of both hand-made lists passes to the record, and the query frees them. Freeing
    // them here as well would be a double free.
    record.pPlayers = NewPlayerNode(0, 1, 2, "old", "team");
    record.pServerRules = NewRuleNode("old", "rule");
    RuleRows shownRules;
    EXPECT_EQ(Q3_QueryServer(&record, kAnswerMs, {}, [&](SERVER_RULES* r) { shownRules = Rules(r); }), 0);
    // A leftover "old" node in the new list would make this five.
    EXPECT_EQ(shownRules.size(), 4u);
    EXPECT_EQ(record.pPlayers, nullptr);
    EXPECT_EQ(record.pServerRules, nullptr);
}

// A receiver that swaps the record's rule list: logged, and neither list is
// released by the query (the receiver may still use the one it took).
TEST_F(Q3QueryTest, SwappedRuleListIsLoggedAndLeftAlone)
{
    LoopbackResponder server(LoadHexFixtureText("q3_status_et_two_players.hex"));
    SERVER_INFO record = RecordFor(GAME_ET, server);
    g_seen.swapIn = NewRuleNode("swapped", "in");
    EXPECT_EQ(Q3_QueryServer(&record, kAnswerMs), 0);
    // The record lets go of the foreign list without freeing it, so the pointers in g_seen are the
    // last way to reach both lists.
    EXPECT_EQ(record.pServerRules, nullptr);
    EXPECT_EQ(record.pPlayers, nullptr);
    ASSERT_NE(g_seen.swappedOut, nullptr);
    EXPECT_EQ(Rules(g_seen.swappedOut).size(), 12u) << "the query's own list is intact";
    EXPECT_EQ(Rules(g_seen.swapIn).size(), 1u);
    const std::string log = LogText();
    EXPECT_NE(log.find("color=\"#FF0000\"><b>"), std::string::npos);
    EXPECT_NE(log.find("Error at pServRules!=pSI->pServerRules"), std::string::npos);
    FreeRuleList(g_seen.swappedOut);
    FreeRuleList(g_seen.swapIn);
}

TEST_F(Q3QueryTest, CountryIsLookedUpOnlyWhenUnknown)
{
    SERVER_INFO probe = ZeroRecord(GAME_Q3);
    probe.dwIP = 0x7F000001;
    // The expected values come from the lookup itself, run on the same address, so the test does
    // not depend on what the country data says about it.
    LookUpCountry(probe);

    struct Case {
        int8_t index;
        const char* code;
        bool lookedUp;
    } cases[] = {{COUNTRY_NOT_LOOKED_UP, "de", true}, {0, "de", true}, {12, "", true}, {12, "de", false}};
    // An index of 0 counts as unknown just like COUNTRY_NOT_LOOKED_UP, and an empty code forces a
    // lookup even with index 12. The last case has both an index and a code and is left alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " \"" + c.code + "\"");
        // This reply changes nothing else but the ping, so a changed country field can come from
        // the lookup alone. It also shows that the lookup does not need a status answer.
        LoopbackResponder server(LoadHexFixtureText("q3_print_reply.hex"));
        SERVER_INFO record = RecordFor(GAME_Q3, server);
        record.dwIP = 0x7F000001;
        record.cCountryIndex = c.index;
        CopyText(record.szCountryCode, c.code);
        CopyText(record.szCountry, "Sentinel");
        EXPECT_EQ(Q3_QueryServer(&record, kAnswerMs), 0);
        if (c.lookedUp) {
            EXPECT_STREQ(record.szCountry, probe.szCountry);
            EXPECT_STREQ(record.szCountryCode, probe.szCountryCode);
            EXPECT_EQ(record.cCountryIndex, probe.cCountryIndex);
        } else {
            EXPECT_STREQ(record.szCountry, "Sentinel");
            EXPECT_EQ(record.cCountryIndex, 12);
        }
    }
}

} // namespace
