// The shipped layout, assets/treeviewcfg.new, read the way the program reads it.
#include "FilterTreeTestKit.h"

#include "TestPaths.h"

#include "browse/FilterToggles.h"
#include "browse/ServerFilter.h"
#include "landivo/CountryFlags.h"
#include "protocol/GameTypes.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace {

// The layout is found from the fixtures folder, two levels up, so the tests read the file in the
// source tree and not a copy of it.
const std::string kShippedLayout = std::string(VLTR_TEST_FIXTURES_DIR) + "/../../assets/treeviewcfg.new";

// Holds the text of the shipped layout and leaves it to each test where to put it: at the new-file
// path to go through the upgrade, or at the program's path to be loaded directly.
class ShippedLayoutTest : public FilterTreeTest {
protected:
    void SetUp() override
    {
        FilterTreeTest::SetUp();
        m_layout = ReadWholeFile(kShippedLayout);
        // A fatal failure in SetUp keeps the test body from running, so a layout that cannot be
        // found is reported once, with its path, and not as a string of wrong records.
        ASSERT_FALSE(m_layout.empty()) << kShippedLayout;
    }

    // Every record below record `index` (its descendants in array order).
    std::vector<int> Descendants(int index) const
    {
        const auto& r = m_tree.Records();
        std::vector<int> below;
        // Records stand in document order, each parent before its children, so a subtree is one
        // unbroken run that ends at the first record of the same or a lower level. With levels 2 3
        // 4 3 2, index 0 gives 1, 2 and 3.
        for (size_t i = static_cast<size_t>(index) + 1; i < r.size() && r[i].level > r[index].level; ++i)
            below.push_back(static_cast<int>(i));
        return below;
    }
    // A game's node comes before the items under it, so the first record with the game's number is
    // expected to be that node. The result is -1 when no record has the number.
    int FirstOfGame(int game) const
    {
        const auto& r = m_tree.Records();
        for (size_t i = 0; i < r.size(); ++i) {
            if (r[i].game == game)
                return static_cast<int>(i);
        }
        return -1;
    }

    std::string m_layout;
};

TEST_F(ShippedLayoutTest, UpgradesAnOlderUserTreeAndRoundTrips)
{
    // Version "0.9" sorts before the layout's, which starts with "1.0", so the reload must replace
    // this one-item tree.
    WriteWholeFile(UserTreePath(), XmlTree("0.9", XmlItem("I", XmlAttrs("old", 0, 0, 0, 0, -25, 0))));
    WriteWholeFile(NewTreePath(), m_layout);
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    // Only the start of the version is checked, so a later "1.0" layout with something appended
    // still passes.
    EXPECT_EQ(std::string(TreeViewVersion).rfind("1.0", 0), 0u) << TreeViewVersion;
    ASSERT_GT(m_tree.Records().size(), 300u);
    const std::vector<TREE_ITEM_RECORD> loaded = m_tree.Records();

    m_tree.SaveFilterTree();
    FilterTreeModel again;
    ASSERT_EQ(again.ReloadFilterTree(), 0);
    // Result 2 means not newer. The new file is still in place, so this shows that the next start
    // would not upgrade again and overwrite the user's ticks.
    EXPECT_EQ(again.CheckNewTreeVersion(TreeViewVersion), 2) << "the saved tree is as new as the shipped one";
    ASSERT_EQ(again.Records().size(), loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_TRUE(again.Records()[i].SameContent(loaded[i])) << "record " << i << " " << loaded[i].name;
}

TEST_F(ShippedLayoutTest, EveryGameHasItsNodeViewsAndFilters)
{
    // With no user file present, the program's file is the one loaded, and no upgrade is involved.
    WriteWholeFile(ExeTreePath(), m_layout);
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    const auto& r = m_tree.Records();
    for (int game = 0; game < MAX_GAMES; ++game) {
        SCOPED_TRACE(::testing::Message() << "game " << game);
        const int node = FirstOfGame(game);
        ASSERT_GE(node, 0);
        EXPECT_EQ(r[node].action, TREE_ACTION_GAME);
        EXPECT_EQ(r[node].type, TREE_TYPE_GAME_ICON);
        EXPECT_EQ(r[node].level, 2);
        // The game table must point at the handle of this same record, so that a game leads to its
        // node.
        EXPECT_EQ(GameTable[game].TreeItem, r[node].handle);

        // Reading an action that was not counted gives 0 from the map, so a missing view fails the
        // counts below in the same way as a doubled one.
        std::map<int32_t, int> actions;          // action -> count below the node
        std::multiset<int32_t> switches;         // filter types of action 9 switches
        std::set<int32_t> gameTypes, mods;       // mask values
        for (int i : Descendants(node)) {
            EXPECT_EQ(r[i].game, game) << r[i].name;
            ++actions[r[i].action];
            if (r[i].action != TREE_ACTION_GAME_FILTER)
                continue;
            // The shipped switches must be unticked in both icon and state.
            EXPECT_EQ(r[i].icon, TREE_IMAGE_UNTICKED) << r[i].name;
            EXPECT_EQ(r[i].state, 0) << r[i].name;
            // A game type or mod value is one bit of a mask, so it may occur once per game. insert
            // reports false in second when the value was already there.
            if (r[i].type == FILTER_GAME_TYPE)
                EXPECT_TRUE(gameTypes.insert(r[i].value).second) << "duplicate game-type bit " << r[i].value;
            else if (r[i].type == FILTER_MOD)
                EXPECT_TRUE(mods.insert(r[i].value).second) << "duplicate mod bit " << r[i].value;
            else
                switches.insert(r[i].type);
        }
        EXPECT_EQ(actions[TREE_ACTION_VIEW_FAVOURITES_OPEN], 1);
        EXPECT_EQ(actions[TREE_ACTION_VIEW_FAVOURITES_PRIVATE], 1);
        EXPECT_EQ(actions[TREE_ACTION_VIEW_JOINED], 1);
        EXPECT_EQ(actions[TREE_ACTION_GAME], 0) << "only the node selects the game";

        // A multiset keeps repeats, so a switch listed twice makes the comparison fail just as a
        // missing one does.
        std::multiset<int32_t> wanted = {FILTER_PUNKBUSTER, FILTER_ONLY_PRIVATE, FILTER_HIDE_FULL,
                                         FILTER_HIDE_EMPTY, FILTER_HIDE_OFFLINE, FILTER_PURE,
                                         FILTER_HIDE_BOTS, FILTER_NO_PRIVATE};
        if (game == GAME_ETQW)
            wanted.insert(FILTER_RANKED);
        EXPECT_EQ(switches, wanted);

        // The masks cover exactly the non-zero flag bits of the game's tables.
        std::set<int32_t> typeBits, modBits;
        // A game without a table leaves the set empty, and the layout must then offer no such
        // switches for it. Rows with flag 0 have no bit to filter by and are skipped; rows that
        // share a flag count once.
        if (const GAME_TYPE_ROW* table = GameTypeTable(game)) {
            for (int row = 0; row < GAME_TYPE_ROWS; ++row)
                if (table[row].flag)
                    typeBits.insert(table[row].flag);
        }
        if (const GAME_TYPE_ROW* table = ModTable(game)) {
            for (int row = 0; row < GAME_TYPE_ROWS; ++row)
                if (table[row].flag)
                    modBits.insert(table[row].flag);
        }
        EXPECT_EQ(gameTypes, typeBits);
        EXPECT_EQ(mods, modBits);
    }
}

TEST_F(ShippedLayoutTest, ProgramWideLimitsAndCountries)
{
    WriteWholeFile(ExeTreePath(), m_layout);
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    const auto& r = m_tree.Records();

    std::set<int32_t> responseTimes;
    std::map<std::string, int> countryCodes;
    int roots = 0;
    int root = -1;
    for (size_t i = 0; i < r.size(); ++i) {
        // This text stands in for a name that the file does not give, so finding it means that an
        // item lacks its name attribute.
        EXPECT_NE(r[i].name, "No name value found in xml file!") << i;
        EXPECT_FALSE(r[i].name.empty()) << i;
        if (r[i].type == FILTER_RESPONSE_TIME) {
            EXPECT_EQ(r[i].action, TREE_ACTION_GLOBAL_FILTER);
            EXPECT_EQ(r[i].icon, TREE_IMAGE_UNTICKED);
            responseTimes.insert(r[i].value);
        }
        // The country root is recognised by its value and not by its name. The roots are counted
        // because the checks below rely on there being just one.
        if (r[i].value == TREE_VALUE_COUNTRY_ROOT) {
            ++roots;
            root = static_cast<int>(i);
        }
    }
    EXPECT_EQ(responseTimes, (std::set<int32_t>{50, 100, 150, 250, 500}));
    // The reload copies the limits from the tree into AppSettings, so the item's value and the
    // setting must agree.
    EXPECT_EQ(m_tree.GetFilterItemValue(FILTER_MIN_PLAYERS, TREE_ACTION_GLOBAL_FILTER_VALUE),
              AppSettings.NumMinPlayers);
    EXPECT_GT(AppSettings.NumMinPlayers, 0);
    EXPECT_GT(AppSettings.NumMaxPlayers, AppSettings.NumMinPlayers);

    ASSERT_EQ(roots, 1);
    EXPECT_EQ(r[root].action, TREE_ACTION_COUNTRY);
    for (int i : Descendants(root)) {
        EXPECT_EQ(r[i].action, TREE_ACTION_COUNTRY) << r[i].name;
        EXPECT_EQ(r[i].icon, TREE_IMAGE_UNTICKED) << r[i].name;
        // A record with nothing below it is a country and its code is counted; any other is a
        // group, whose code must not be found in the flag table.
        if (Descendants(i).empty())
            ++countryCodes[r[i].strval];
        else
            EXPECT_EQ(CountryFlagIndex(r[i].strval.c_str()), COUNTRY_FLAG_UNKNOWN)
                << "a group's own code must not select a country: " << r[i].name;
    }
    // The loop stops one short of the end because the table's last entry is not expected in the
    // layout.
    for (size_t c = 0; c + 1 < COUNTRY_FLAG_COUNT; ++c)
        EXPECT_EQ(countryCodes[g_szCountryFlagCodes[c]], 1) << g_szCountryFlagCodes[c];
    // By now every expected code is a key in the map, so a larger size means that the layout has a
    // code the table does not know.
    EXPECT_EQ(countryCodes.size(), COUNTRY_FLAG_COUNT - 1) << "no code outside the flag table";

    // Ticking the root selects every country.
    m_view.selected = r[root].handle;
    // The call acts on whatever the view reports as selected, which is why the root's handle is
    // put there first.
    m_tree.TreeView_GetSelection2();
    WaitForRedraw();
    const std::vector<std::string> selection = CountrySelection();
    for (size_t c = 0; c + 1 < COUNTRY_FLAG_COUNT; ++c)
        EXPECT_NE(std::find(selection.begin(), selection.end(), g_szCountryFlagCodes[c]), selection.end());
}

} // namespace
