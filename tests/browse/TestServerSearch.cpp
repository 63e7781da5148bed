#include "BrowseTestKit.h"

#include "browse/ServerSearch.h"
#include "core/Text.h"

#include <string>
#include <vector>

namespace {

class ServerSearchTest : public BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        g_currentGame = GAME_Q3;
        struct Server {
            const char* name;
            const char* address;
            int32_t port;
        };
        const Server servers[] = {
            {"^1Abc^7Def Server", "192.168.1.10", 27960},
            {"Other ABCserver", "10.2.1.5", 27960},
            {"zzz", "q3.example.org", 27961},
            {"x^^y", "172.16.0.1", 27960},
            {"plain", "10.0.2.1", 27960},
            {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaXYZ", "172.16.0.2", 27960},
        };
        uint32_t tag = 0;
        for (const Server& s : servers) {
            SERVER_INFO r = ShownRecord(GAME_Q3);
            CopyText(r.szServerName, s.name);
            CopyText(r.szAddress, s.address);
            r.nPort = s.port;
            r.dwPing = static_cast<int32_t>(100 - tag); // later records answer faster
            Add(GAME_Q3, r, tag++);
        }
    }
};

TEST_F(ServerSearchTest, NameOrAddressByTheFirstCharacter)
{
    LastSortColumn = 11; // keep the collection order, so only the match is checked
    struct SearchCase {
        const char* text;
        std::vector<int32_t> found;
    };
    const SearchCase cases[] = {
        {"Abc", {0, 1}},          // any mix of cases
        {"abcdef", {0}},          // colour codes removed before matching
        {"SERVER", {0, 1}},
        {"192.168", {0}},         // a digit: by address
        {"10.", {1, 4}},
        {"2.1:27960", {4}},       // address and port
        {":27961", {2}},
        {"q3.example", {}},       // a letter: by name only, even when it looks like an address
        {"^", {3}},               // a caret lies between 'Z' and 'a': by name
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAnomatch", {5}}, // only 49 characters count
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.text);
        m_ui.itemCount = -1;
        EXPECT_EQ(SearchServerList(c.text), 0);
        EXPECT_EQ(Indexes(Visible(GAME_Q3)), c.found);
        EXPECT_EQ(m_ui.itemCount, static_cast<int>(c.found.size()));
    }
}

TEST_F(ServerSearchTest, ResultIsSortedByTheLastSortColumn)
{
    LastSortColumn = 9;
    ServerListSortAscending[9] = 0; // smaller response time first
    SearchServerList("a");
    EXPECT_EQ(Indexes(Visible(GAME_Q3)), (std::vector<int32_t>{5, 4, 1, 0}));
    EXPECT_EQ(m_ui.sortArrows, (std::vector<RecordingEngineEvents::SortArrow>{{9, false}}));
    EXPECT_EQ(m_ui.itemCount, 4);
    EXPECT_EQ(LastSortColumn, 9);
}

TEST_F(ServerSearchTest, NoTextOrNoServersLeaveTheListAlone)
{
    SetVisible(GAME_Q3, {4242});
    EXPECT_EQ(SearchServerList(""), 0);
    EXPECT_EQ(SearchServerList(nullptr), 0);
    EXPECT_EQ(Indexes(Visible(GAME_Q3)), (std::vector<int32_t>{4242}));
    EXPECT_EQ(m_ui.itemCount, -1);

    g_currentGame = GAME_ET; // no records
    SetVisible(GAME_ET, {4242});
    SearchServerList("Abc");
    EXPECT_EQ(Indexes(Visible(GAME_ET)), (std::vector<int32_t>{4242}));
    EXPECT_EQ(m_ui.itemCount, -1);
    EXPECT_TRUE(m_ui.sortArrows.empty());
}

} // namespace
