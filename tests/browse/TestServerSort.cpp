#include "BrowseTestKit.h"

#include "browse/ServerSort.h"
#include "browse/VisibleList.h"
#include "core/Text.h"
#include "protocol/Records.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace {

// Gives a record the small (0), middle (1) or great (2) key of one column.
// The values are picked so that a wrong comparison (bytes instead of
// CompareText, signed instead of unsigned, colour codes removed, the code
// instead of the country name) gives a different order.
using KeyMaker = std::function<void(SERVER_INFO&, int rank)>;

struct ColumnCase {
    int column;
    KeyMaker make;
};

template <size_t N>
KeyMaker Texts(char (SERVER_INFO::*field)[N], const char* small, const char* middle, const char* great)
{
    return [=](SERVER_INFO& r, int rank) {
        const char* texts[] = {small, middle, great};
        CopyText(r.*field, texts[rank]);
    };
}

const std::vector<ColumnCase>& ColumnCases()
{
    static const std::vector<ColumnCase> cases = {
        {0, [](SERVER_INFO& r, int k) { r.bPunkBuster = (k == 0) ? 255 : (k == 1 ? 0 : 1); }},
        {1, [](SERVER_INFO& r, int k) { r.bNeedPass = (k == 0) ? 255 : (k == 1 ? 0 : 1); }},
        {2, [](SERVER_INFO& r, int k) { r.bRanked = (k == 0) ? 255 : (k == 1 ? 0 : 1); }},
        {3, Texts(&SERVER_INFO::szServerName, "alpha", "  Beta", "^1aa")},
        {4, [](SERVER_INFO& r, int k) { r.wGameType = (k == 0) ? 1 : (k == 1 ? 0x0100 : 0x8000); }},
        {5, Texts(&SERVER_INFO::szMapName, "\xc3\xa9tang", "atoll", "Zion")},
        {6, Texts(&SERVER_INFO::szMod, "abc", "abcd", "B")},
        {7, [](SERVER_INFO& r, int k) { r.nPlayers = (k == 0) ? -1 : (k == 1 ? 0 : 5); }},
        {8,
         [](SERVER_INFO& r, int k) {
             const char* names[] = {"Sweden", "germany", "sweden"};
             const char* codes[] = {"us", "de", "at"};
             CopyText(r.szCountry, names[k]);
             CopyText(r.szCountryCode, codes[k]);
         }},
        {9, [](SERVER_INFO& r, int k) { r.dwPing = (k == 0) ? 20 : (k == 1 ? PING_NO_ANSWER : -1); }},
        {10, Texts(&SERVER_INFO::szAddress, "10.0.0.2", "alpha.example", "Beta.example")},
        // One host: the port decides, as a number; a longer host name comes after all its ports.
        {10,
         [](SERVER_INFO& r, int k) {
             const char* hosts[] = {"q3.host", "q3.host", "q3.hosta"};
             const int32_t ports[] = {960, 27960, 1};
             CopyText(r.szAddress, hosts[k]);
             r.nPort = ports[k];
         }},
    };
    return cases;
}

class ServerSortTest : public BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        g_currentGame = GAME_Q3;
    }

    // Records 0, 1, 2 get the middle, great and small key; vVisible lists them in that order.
    static void AddRanked(const KeyMaker& make)
    {
        const int ranks[] = {1, 2, 0};
        for (uint32_t i = 0; i < 3; ++i) {
            SERVER_INFO r = ShownRecord(GAME_Q3);
            make(r, ranks[i]);
            Add(GAME_Q3, r, i);
        }
        SetVisible(GAME_Q3, {0, 1, 2});
    }
};

const std::vector<int32_t> kSmallerFirst = {2, 0, 1};
const std::vector<int32_t> kGreaterFirst = {1, 0, 2};

TEST_F(ServerSortTest, EachColumnSortsBothWaysByItsFlag)
{
    AppSettings.ShortCountryNameEnable = 1; // column 8 still sorts by the name
    for (const ColumnCase& c : ColumnCases()) {
        for (int flag : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "column " << c.column << " flag " << flag);
            ClearAllServerLists();
            AddRanked(c.make);
            m_ui.sortArrows.clear();
            m_ui.itemCount = -1;
            ServerListSortAscending[c.column] = flag;
            LastSortColumn = 7;

            SortVisibleList(c.column);

            // Column 4 is the one whose set flag puts the smallest key first.
            const bool greaterFirst = (c.column == 4) ? flag == 0 : flag == 1;
            EXPECT_EQ(Indexes(Visible(GAME_Q3)), greaterFirst ? kGreaterFirst : kSmallerFirst);
            // The arrow follows the flag alone, column 4 included.
            EXPECT_EQ(m_ui.sortArrows,
                      (std::vector<RecordingEngineEvents::SortArrow>{{c.column, flag == 1}}));
            EXPECT_EQ(m_ui.itemCount, 3);
            EXPECT_EQ(LastSortColumn, c.column);
        }
    }
}

TEST_F(ServerSortTest, ColumnOutsideTheComparatorsSortsNothingButDoesTheRest)
{
    AddRanked(ColumnCases()[7].make);
    ServerListSortAscending[11] = 1;
    SortVisibleList(11);
    EXPECT_EQ(Indexes(Visible(GAME_Q3)), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(m_ui.sortArrows, (std::vector<RecordingEngineEvents::SortArrow>{{11, true}}));
    EXPECT_EQ(m_ui.itemCount, 3);
    EXPECT_EQ(LastSortColumn, 11);
}

TEST_F(ServerSortTest, EqualKeysKeepTheirOrder)
{
    // Enough entries that an unstable sort would mix them.
    std::vector<int32_t> all;
    for (uint32_t i = 0; i < 64; ++i) {
        SERVER_INFO r = ShownRecord(GAME_Q3);
        r.nPlayers = static_cast<int32_t>(i % 2);
        Add(GAME_Q3, r, i);
        all.push_back(static_cast<int32_t>(i));
    }
    for (int flag : {0, 1}) {
        SetVisible(GAME_Q3, all);
        ServerListSortAscending[7] = flag;
        SortVisibleList(7);
        const std::vector<int32_t> sorted = Indexes(Visible(GAME_Q3));
        ASSERT_EQ(sorted.size(), all.size());
        for (size_t i = 1; i < sorted.size(); ++i) {
            if (sorted[i] % 2 == sorted[i - 1] % 2) {
                EXPECT_LT(sorted[i - 1], sorted[i]) << "flag " << flag << " position " << i;
            }
        }
        EXPECT_EQ(sorted.front() % 2, flag) << "the group with the greater key comes first when set";
    }
}

TEST_F(ServerSortTest, LongTextsSortByTheWholeText)
{
    // The names agree (but for case) in their first 36 characters.
    const char* names[] = {
        "The Great Quake Arena Server Number Beta",
        "THE GREAT QUAKE ARENA SERVER NUMBER charlie",
        "the great quake arena server number alpha",
        "the great quake arena server number BETA", // equal to the first under CompareText
    };
    for (uint32_t i = 0; i < 4; ++i) {
        SERVER_INFO r = ShownRecord(GAME_Q3);
        CopyText(r.szServerName, names[i]);
        Add(GAME_Q3, r, i);
    }
    const std::vector<int32_t> expected[] = {
        {4242, 2, 0, 3, 1}, // flag clear: smaller first; the entry without a record has no name
        {1, 0, 3, 2, 4242}, // flag set: greater first; equal names keep their order either way
    };
    for (int flag : {0, 1}) {
        SetVisible(GAME_Q3, {0, 1, 4242, 2, 3});
        ServerListSortAscending[3] = flag;
        SortVisibleList(3);
        EXPECT_EQ(Indexes(Visible(GAME_Q3)), expected[flag]) << "flag " << flag;
    }
}

TEST_F(ServerSortTest, HeaderClickTogglesOnlyItsOwnFlagThenSorts)
{
    AddRanked(ColumnCases()[9].make);
    ServerListSortAscending[9] = 5; // any value but 0 counts as set and toggles to 0
    ServerListSortAscending[7] = 1;

    ClickServerListHeader(9);
    EXPECT_EQ(ServerListSortAscending[9], 0);
    EXPECT_EQ(Indexes(Visible(GAME_Q3)), kSmallerFirst);
    ClickServerListHeader(9);
    EXPECT_EQ(ServerListSortAscending[9], 1);
    EXPECT_EQ(Indexes(Visible(GAME_Q3)), kGreaterFirst);
    ClickServerListHeader(9);
    EXPECT_EQ(Indexes(Visible(GAME_Q3)), kSmallerFirst) << "two clicks restore the direction";

    EXPECT_EQ(ServerListSortAscending[7], 1) << "another column's flag changed";
    EXPECT_EQ(m_ui.sortArrows, (std::vector<RecordingEngineEvents::SortArrow>{
                                   {9, false}, {9, true}, {9, false}}));
    EXPECT_EQ(LastSortColumn, 9);
}

TEST_F(ServerSortTest, RowsAppendedDuringSortsAreKept)
{
    // A scan worker announcing new rows while the user sorts: the sort works
    // on a copy, so a row appended meanwhile must not be dropped by the swap.
    constexpr uint32_t kStart = 2000, kAppended = 300;
    for (uint32_t i = 0; i < kStart + kAppended; ++i) {
        SERVER_INFO r = ShownRecord(GAME_Q3);
        r.nPlayers = static_cast<int32_t>(i % 17);
        Add(GAME_Q3, r, i);
    }
    std::vector<int32_t> start;
    for (uint32_t i = 0; i < kStart; ++i)
        start.push_back(static_cast<int32_t>(i));
    SetVisible(GAME_Q3, start);

    std::thread worker([] {
        SERVER_INFO r;
        for (uint32_t i = kStart; i < kStart + kAppended; ++i) {
            ASSERT_TRUE(CopyServerOut(GAME_Q3, static_cast<int32_t>(i), r));
            AddServerRow(GAME_Q3, r);
        }
    });
    for (int round = 0; round < 20; ++round)
        ClickServerListHeader(7);
    worker.join();

    std::vector<int32_t> rows = Indexes(Visible(GAME_Q3));
    std::sort(rows.begin(), rows.end());
    std::vector<int32_t> all(kStart + kAppended);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(rows, all);
}

TEST_F(ServerSortTest, RebuildSortsByTheLastSortColumn)
{
    const int32_t pings[] = {50, 10, 30};
    for (uint32_t i = 0; i < 3; ++i) {
        SERVER_INFO r = ShownRecord(GAME_Q3);
        r.dwPing = pings[i];
        Add(GAME_Q3, r, i);
    }
    LastSortColumn = 9;
    ServerListSortAscending[9] = 1;
    g_redrawRunning.store(true);
    RebuildVisibleList(TakeRebuildSnapshot(GAME_Q3));
    EXPECT_EQ(Indexes(Visible(GAME_Q3)), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(m_ui.sortArrows, (std::vector<RecordingEngineEvents::SortArrow>{{9, true}}));
    EXPECT_EQ(m_ui.itemCount, 3);
    EXPECT_FALSE(g_redrawRunning.load());
}

TEST_F(ServerSortTest, RebuildOfAnEmptyCollectionDoesNotSort)
{
    g_redrawRunning.store(true);
    RebuildVisibleList(TakeRebuildSnapshot(GAME_Q3));
    EXPECT_TRUE(m_ui.sortArrows.empty());
    EXPECT_EQ(m_ui.itemCount, 0);
}

} // namespace
