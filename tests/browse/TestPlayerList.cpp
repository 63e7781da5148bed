/*
 * Checks the player and rule rows made from a server's linked lists: their text and order after a
 * fill, replacement by the next fill, and sorting by header clicks. The tests build nodes, hand
 * them to a fill and read the rows back through PlayerRows or RuleRows. Rows and sort direction
 * live outside the fixture, so SetUp and TearDown reset both, and m_ui.detailsChanges counts the
 * change notices.
 */
#include "BrowseTestKit.h"

#include "browse/PlayerList.h"
#include "protocol/PlayerRuleLists.h"

#include <string>
#include <vector>

namespace {

class PlayerListTest : public BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        ResetPlayerListSort();
        ClearPlayerAndRuleRows();
        // Zeroed last, so that a notice sent by the two resets above cannot add to the counts the
        // tests expect.
        m_ui.detailsChanges = 0;
    }
    void TearDown() override
    {
        ClearPlayerAndRuleRows();
        ResetPlayerListSort();
        FreePlayerList(m_players);
        FreeRuleList(m_rules);
        BrowseTest::TearDown();
    }

    // Three players whose order differs in every column.
    void FillThree()
    {
        Append(NewPlayerNode(0, 50, 10, "bob", "^1Red"));
        Append(NewPlayerNode(1, 20, -5, "  Alice", "blue"));
        Append(NewPlayerNode(2, 999, 3, "^2carl", nullptr));
        FillPlayerList(m_players);
    }

    // Walks the addresses of the links, so an empty list needs no special case: the first node is
    // written into m_players itself.
    void Append(PLAYER_INFO* node)
    {
        PLAYER_INFO** tail = &m_players;
        while (*tail)
            tail = &(*tail)->pNext;
        *tail = node;
    }

    // The number is set at the fill and moves with its row, so it tells the order after a sort:
    // {"2", "1", "3"} means Alice, bob, carl.
    static std::vector<std::string> Numbers()
    {
        std::vector<std::string> numbers;
        for (const PLAYER_ROW& row : PlayerRows())
            numbers.push_back(row.number);
        return numbers;
    }

    PLAYER_INFO* m_players = nullptr;
    SERVER_RULES* m_rules = nullptr;
};

TEST_F(PlayerListTest, FillCopiesEveryPlayerInOrder)
{
    FillThree();
    FreePlayerList(m_players); // the rows are copies of their own

    const std::vector<PLAYER_ROW> rows = PlayerRows();
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        const char *number, *team, *name, *score, *ping;
    };
    // Numbers are the node's index plus one, colour codes are gone from team and name, leading
    // spaces stay, and a null team becomes empty text.
    const Expected expected[] = {
        {"1", "Red", "bob", "10", "50"},
        {"2", "blue", "  Alice", "-5", "20"},
        {"3", "", "carl", "3", "999"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].number, expected[i].number);
        EXPECT_EQ(rows[i].team, expected[i].team);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].score, expected[i].score);
        EXPECT_EQ(rows[i].ping, expected[i].ping);
    }
    EXPECT_EQ(m_ui.detailsChanges, 1);

    FillPlayerList(nullptr); // a new fill replaces the rows
    EXPECT_TRUE(PlayerRows().empty());
}

TEST_F(PlayerListTest, RuleFillsReplaceTheRowsOfTheServerBefore)
{
    SERVER_RULES* first = NewRuleNode("sv_hostname", "^1Red");
    first->pNext = NewRuleNode("g_gametype", "4");
    m_rules = first;
    FillRuleList(m_rules);
    ASSERT_EQ(RuleRows().size(), 2u);
    EXPECT_EQ(RuleRows()[0].value, "^1Red") << "rule values are shown as sent";

    FillRuleList(m_rules->pNext); // the next server's reply
    const std::vector<RULE_ROW> rows = RuleRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "g_gametype");
    EXPECT_EQ(rows[0].value, "4");
    EXPECT_EQ(m_ui.detailsChanges, 2);

    FillRuleList(nullptr);
    EXPECT_TRUE(RuleRows().empty());
}

TEST_F(PlayerListTest, HeaderClicksAlternateGreaterAndSmallerFirst)
{
    struct SortCase {
        int column;
        std::vector<std::string> smallerFirst;
    };
    const SortCase cases[] = {
        {1, {"3", "2", "1"}}, // no team < "blue" < "^1Red" (colour codes count)
        {2, {"2", "1", "3"}}, // "  Alice" < "bob" < "^2carl"
        {3, {"3", "1", "2"}}, // 3 < 10 < -5 (unsigned)
        {4, {"2", "1", "3"}}, // 20 < 50 < 999
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.column);
        ResetPlayerListSort();
        // FillThree appends to m_players, so the list of the case before must go first, or the
        // fill would see six players.
        FreePlayerList(m_players);
        FillThree();
        // No column holds equal values, so greater first is the exact reverse: column 4 gives
        // {"3", "1", "2"} for pings 999, 50, 20.
        const std::vector<std::string> greaterFirst(c.smallerFirst.rbegin(), c.smallerFirst.rend());
        SortPlayerList(c.column);
        EXPECT_EQ(Numbers(), greaterFirst) << "the first click after start";
        SortPlayerList(c.column);
        EXPECT_EQ(Numbers(), c.smallerFirst);
    }
}

TEST_F(PlayerListTest, AllFlagsToggleTogetherAndTheNumberColumnKeepsTheOrder)
{
    FillThree();
    SortPlayerList(0);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "2", "3"}));
    // The click on "#" toggled the ping flag too, so this is the second click.
    SortPlayerList(4);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"2", "1", "3"}));
    // The third toggle changes only the flags; the rows stay as the ping sort left them and do not
    // return to 1, 2, 3.
    SortPlayerList(0);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"2", "1", "3"}));
    // One notice for the fill and one for each of the three clicks, the two that moved no row
    // included.
    EXPECT_EQ(m_ui.detailsChanges, 4);
}

} // namespace
