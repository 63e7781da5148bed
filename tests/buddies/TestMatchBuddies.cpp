/*
 * Checks that MatchBuddies finds a buddy among a server's players, records the server in the
 * buddy's entry and raises a notice. Players builds the linked player list, Server the record, and
 * m_events collects the notices. The list, its match state and the notices already given are
 * shared between calls, so the tests also cover edits, freeing the list and several threads at
 * once. The last test checks that the matcher and the visible list can connect their receivers in
 * either order.
 */
#include "browse/VisibleList.h"
#include "buddies/BuddyList.h"
#include "buddies/MatchBuddies.h"
#include "core/Text.h"
#include "protocol/QueryReceivers.h"
#include "support/Recorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A server's player list as the status parsers build it.
class Players {
public:
    // A copy would hold pointers into the names and nodes of the original, so copying is ruled
    // out.
    Players(const Players&) = delete;
    Players& operator=(const Players&) = delete;
    explicit Players(const std::vector<std::string>& names) : m_names(names.begin(), names.end())
    {
        // The nodes get their final number before any is linked; growing the vector later could
        // move them and break the pNext pointers.
        m_nodes.resize(m_names.size());
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            m_nodes[i].szName = m_names[i].data();
            m_nodes[i].pNext = i + 1 < m_nodes.size() ? &m_nodes[i + 1] : nullptr;
        }
    }
    PLAYER_INFO* First() { return m_nodes.empty() ? nullptr : &m_nodes[0]; }

private:
    std::deque<std::string> m_names;
    std::vector<PLAYER_INFO> m_nodes;
};

SERVER_INFO Server(const char* name, int32_t nIndex, int8_t game = 1)
{
    SERVER_INFO server{};
    CopyText(server.szServerName, name);
    CopyText(server.szAddress, "127.0.0.1");
    server.nPort = 27000 + nIndex;
    server.cGameIndex = game;
    server.nIndex = nIndex;
    return server;
}

class MatchBuddiesTest : public ::testing::Test {
protected:
    // Freed before the test as well as after it, so that buddies left by tests outside this
    // fixture cannot match.
    void SetUp() override { FreeBuddyList(); }
    void TearDown() override { FreeBuddyList(); }
    RecordingEngineEvents m_events;
};

} // namespace

TEST_F(MatchBuddiesTest, RecordsWhereTheFirstMatchingPlayerPlays)
{
    AddBuddy("^1Bob");
    const int jim = AddBuddy("Jim");
    Players players({"Alice", "Jimbo", "Bob"});
    SERVER_INFO server = Server("^4Blue Arena", 3, 2);

    // The players are tried in order: Alice matches nobody and Jimbo contains "Jim", so the search
    // ends there. The player order decides here, even though Bob comes first in the buddy list.
    EXPECT_EQ(MatchBuddies(players.First(), &server), 1);
    const BUDDY_INFO seen = *BuddyById(jim);
    EXPECT_STREQ(seen.szServerName, "^4Blue Arena");
    EXPECT_STREQ(seen.szAddress, "127.0.0.1:27003");
    EXPECT_EQ(seen.cGameIndex, 2);
    EXPECT_EQ(seen.wServerKey, 3);
    // Only the first pair is reported: Bob further down stays unseen.
    EXPECT_STREQ(BuddyRows()[0].buddy.szServerName, "");
    ASSERT_EQ(m_events.buddiesSeen.size(), 1u);
    EXPECT_EQ(m_events.buddiesSeen[0], (std::pair<int, std::string>{jim, "Jim"}));
}

TEST_F(MatchBuddiesTest, NothingToReportWithoutAMatchOrABuddy)
{
    Players players({"Alice"});
    SERVER_INFO server = Server("S", 1);
    EXPECT_EQ(MatchBuddies(players.First(), &server), 0); // no buddies at all
    const int removed = AddBuddy("Alice");
    // The removed buddy would match Alice and keeps its entry, so both the result and its empty
    // server name are checked. Zed leaves the list with an active buddy that has to be compared.
    RemoveBuddy(removed);
    AddBuddy("Zed");
    EXPECT_EQ(MatchBuddies(players.First(), &server), 0);
    EXPECT_EQ(MatchBuddies(nullptr, &server), 0); // a server without players
    EXPECT_STREQ(BuddyById(removed)->szServerName, "");
    EXPECT_TRUE(m_events.buddiesSeen.empty());
}

TEST_F(MatchBuddiesTest, NoticeOncePerServerAndRoundButTheRecordFollowsEveryFind)
{
    const int bob = AddBuddy("^2Bob^7");
    Players players({"bob"});
    SERVER_INFO first = Server("First", 1);
    SERVER_INFO second = Server("Second", 2);

    EXPECT_EQ(MatchBuddies(players.First(), &first), 1);
    EXPECT_EQ(MatchBuddies(players.First(), &second), 1);
    // The third find returns 1 like the others and moves the record back to the first server, but
    // raises no notice: three finds on two servers give two.
    EXPECT_EQ(MatchBuddies(players.First(), &first), 1);
    EXPECT_STREQ(BuddyById(bob)->szServerName, "First"); // the server reported last
    EXPECT_EQ(m_events.buddiesSeen.size(), 2u);
    // The notice carries the name without its colour codes.
    EXPECT_EQ(m_events.buddiesSeen[0].second, "Bob");

    // Starts a round in which earlier notices no longer count, so the second server is announced
    // again and the total becomes three.
    StartBuddyNoticeRound();
    EXPECT_EQ(MatchBuddies(players.First(), &second), 1);
    EXPECT_EQ(m_events.buddiesSeen.size(), 3u);
}

TEST_F(MatchBuddiesTest, EditedNameAndFlagsTakeEffectAtOnce)
{
    const int id = AddBuddy("Bob");
    Players players({"Bobby"});
    SERVER_INFO server = Server("S", 1);
    EXPECT_EQ(MatchBuddies(players.First(), &server), 1);
    // As an exact name "Bob" is no longer enough for "Bobby". Each result changes right after the
    // edit, so no match may come from patterns built before it.
    EditBuddy(id, "Bob", true, false);
    EXPECT_EQ(MatchBuddies(players.First(), &server), 0);
    EditBuddy(id, "bobby", true, false);
    EXPECT_EQ(MatchBuddies(players.First(), &server), 1);
}

TEST_F(MatchBuddiesTest, ConcurrentWorkersRaiseEachNoticeOnce)
{
    // 40 buddies, 200 servers each holding four of them (and noise), matched
    // by 8 threads, every server twice, while the GUI thread edits the list.
    std::vector<std::string> names;
    // The closing underscore keeps one name from being part of another: "buddy1_" is not found in
    // "buddy10_".
    for (int i = 0; i < 40; ++i)
        names.push_back("buddy" + std::to_string(i) + "_");
    for (const std::string& name : names)
        AddBuddy(name);
    constexpr int kServers = 200;
    std::vector<SERVER_INFO> servers;
    std::deque<Players> players; // never moved: the lists point into themselves
    for (int s = 0; s < kServers; ++s) {
        servers.push_back(Server("S", s));
        // Each server has one buddy, chosen by s % 40, so every buddy plays on five of the 200
        // servers.
        players.emplace_back(std::vector<std::string>{"noise", "^3" + names[s % 40]});
    }

    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                // Thread t takes the servers t, t + 8, t + 16 and so on, in both rounds. No two
                // threads share a server or its player list; what they do share is the buddy list
                // and the notices.
                for (int s = t; s < kServers; s += 8) {
                    SERVER_INFO copy = servers[s];
                    EXPECT_EQ(MatchBuddies(players[s].First(), &copy), 1);
                }
            }
        });
    }
    // None of these names occurs in a player's name, so the expected matches stay the same while
    // the match state has to be renewed.
    for (int i = 0; i < 50; ++i)
        AddBuddy("never" + std::to_string(i)); // changes the list under the workers
    for (std::thread& worker : workers)
        worker.join();

    // The 400 matches must give 200 notices, one for each server, because the second pass finds
    // every pair already announced.
    EXPECT_EQ(m_events.buddiesSeen.size(), static_cast<size_t>(kServers));
    std::set<int> buddies;
    for (const auto& seen : m_events.buddiesSeen)
        buddies.insert(seen.first);
    EXPECT_EQ(buddies.size(), 40u);
}

TEST_F(MatchBuddiesTest, FreedListMatchesNothingAndIgnoresStaleFinds)
{
    AddBuddy("Bob");
    // Holds the state of the old list, as a worker would that started before the list was freed.
    const auto state = CurrentBuddyMatchState();
    ASSERT_TRUE(state);
    FreeBuddyList();
    Players players({"Bob"});
    SERVER_INFO server = Server("S", 1);
    EXPECT_EQ(MatchBuddies(players.First(), &server), 0);
    AddBuddy("Other");
    // A worker that matched against the old list reports into the new one.
    EXPECT_FALSE(RecordBuddySeen(state->generation, 0, server));
    EXPECT_STREQ(BuddyById(0)->szServerName, "");
}

// The window connects the visible list and the matcher at start-up; neither may
// undo the other's receiver, whichever comes first.
TEST(BuddyMatcherConnection, SurvivesTheVisibleListConnectingInEitherOrder)
{
    for (const bool matcherFirst : {true, false}) {
        // Both families are cleared before each order, so that receivers left from the previous
        // pass cannot make the checks succeed.
        Q3_SetReceivers(nullptr, nullptr, nullptr);
        Q4_SetReceivers(nullptr, nullptr, nullptr);
        if (matcherFirst)
            ConnectBuddyMatcher();
        ConnectVisibleList();
        if (!matcherFirst)
            ConnectBuddyMatcher();
        for (const QueryReceivers& family : {Q3_Receivers(), Q4_Receivers()}) {
            EXPECT_NE(family.onPlayersReceived, nullptr) << "matcher first: " << matcherFirst;
            EXPECT_NE(family.onServerAdded, nullptr) << "matcher first: " << matcherFirst;
        }
    }
    // The receivers outlive the test, so they are taken out again for the tests that follow.
    Q3_SetReceivers(nullptr, nullptr, nullptr);
    Q4_SetReceivers(nullptr, nullptr, nullptr);
}
