/*
 * Drives the filter tree from an XML file through to the settings it changes. A test writes a tree
 * file, ReloadFilterTree turns it into an array of records and fills the fake view, and a click
 * then acts on the record behind the selected item. Records and view items are tied both ways: a
 * record holds its item's handle, and the item's data is the record's array position. Items of
 * inactive games keep their record but get no handle, so positions stay valid. Clicks also reach
 * the shared GameTable, AppSettings, g_currentGame and the country selection, which the tests
 * check beside the view.
 */
#include "FilterTreeTestKit.h"

#include "browse/FilterToggles.h"
#include "browse/ServerFilter.h"
#include "protocol/Records.h"

#include <algorithm>
#include <filesystem>

namespace {

// ------------------------------------------------------------ the shown tree

TEST_F(FilterTreeTest, RecordsCarryAttributesLevelsAndDefaults)
{
    const std::string longName(80, 'n');
    // XmlAttrs takes name, value, icon, type, state, game and action, then optionally strval and
    // expanded. Nested XmlItem calls become child elements.
    WriteWholeFile(UserTreePath(),
                   XmlTree("1.0",
                                XmlItem("Game", XmlAttrs("ignored label", 7, 3, 1024, 0, 2, 1),
                                     XmlItem("Sub", XmlAttrs("child", 5, 9, 8, 1, 2, 9, "se"),
                                          XmlItem("Leaf", XmlAttrs(longName, 0, 1, 0, 0, 2, 0)))) +
                                    XmlItem("Bare", "") + XmlItem("Players", XmlAttrs("Minimum", 6, 9, 100, 0, -25, 11)) +
                                    XmlItem("Players", XmlAttrs("Maximum", 24, 9, 101, 0, -25, 11))));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    const auto& r = m_tree.Records();
    ASSERT_EQ(r.size(), 6u);

    EXPECT_EQ(r[0].tag, "Game");
    EXPECT_EQ(r[0].icon, GameIconIndex(2)) << "type 1024 shows its game's icon";
    // Top-level items have level 2, and each nesting adds one. The collapse test further down
    // relies on these numbers.
    EXPECT_EQ(r[0].level, 2);
    EXPECT_EQ(r[1].level, 3);
    EXPECT_EQ(r[2].level, 4);
    EXPECT_EQ(r[3].level, 2);
    EXPECT_EQ(r[1].strval, "se");
    EXPECT_EQ(r[1].value, 5);
    EXPECT_EQ(r[1].type, 8);
    EXPECT_EQ(r[1].state, 1);
    EXPECT_EQ(r[1].action, 9);
    EXPECT_EQ(r[2].name, std::string(49, 'n')) << "names are cut to 49 characters";

    // An element without attributes: the documented defaults.
    EXPECT_EQ(r[3].name, "No name value found in xml file!");
    EXPECT_EQ(r[3].strval, "zz");
    EXPECT_EQ(r[3].value, 0);
    EXPECT_EQ(r[3].game, 0);
    EXPECT_EQ(r[3].action, 0);

    // What the view got: image icon + state, item data = array position, nesting.
    for (size_t i = 0; i < r.size(); ++i) {
        ASSERT_NE(r[i].handle, nullptr);
        const auto& shown = m_view.At(r[i].handle);
        EXPECT_EQ(shown.itemData, static_cast<int>(i));
        EXPECT_EQ(shown.image, i == 0 ? GameIconIndex(2) : r[i].icon + r[i].state);
    }
    EXPECT_EQ(m_view.At(r[1].handle).parent, r[0].handle);
    EXPECT_EQ(m_view.At(r[2].handle).parent, r[1].handle);
    EXPECT_EQ(m_view.At(r[3].handle).parent, nullptr);

    // The game node: named after the game with its server count, bold, the game's TreeItem.
    EXPECT_EQ(GameTable[2].TreeItem, r[0].handle);
    EXPECT_EQ(m_view.At(r[0].handle).label, std::string(GameTable[2].GameName) + " (0)");
    EXPECT_TRUE(m_view.At(r[0].handle).bold);
    EXPECT_EQ(r[0].name, "ignored label") << "the record keeps its name";
    EXPECT_EQ(GameTable[3].TreeItem, nullptr);

    // Action 11 items show their value; the player limits come from them.
    EXPECT_EQ(m_view.At(r[4].handle).label, "Minimum 6");
    // Loading alone sets both limits from the values of the items of type 100 and 101; no click is
    // needed.
    EXPECT_EQ(AppSettings.NumMinPlayers, 6);
    EXPECT_EQ(AppSettings.NumMaxPlayers, 24);
}

TEST_F(FilterTreeTest, InactiveGameItemsStayInTheArrayButNotInTheView)
{
    // Game 3 is switched off before the load, because the load decides which records get a view
    // item.
    GameTable[3].Active = 0;
    WriteWholeFile(UserTreePath(),
                   XmlTree("1.0", XmlItem("Game", XmlAttrs("Q4", 0, 0, 1024, 0, 3, 1),
                                            XmlItem("Other", XmlAttrs("foreign child", 0, 9, 0, 1, -25, 2)) +
                                                XmlItem("View", XmlAttrs("Q4 view", 0, 2, 0, 0, 3, 5))) +
                                           XmlItem("Game", XmlAttrs("Q3", 0, 0, 1024, 0, 2, 1))));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    const auto& r = m_tree.Records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].handle, nullptr);
    EXPECT_EQ(r[2].handle, nullptr);
    EXPECT_EQ(GameTable[3].TreeItem, nullptr);
    ASSERT_NE(r[1].handle, nullptr) << "an item of no game is shown under a hidden parent";
    EXPECT_EQ(m_view.At(r[1].handle).parent, nullptr) << "it moves to the top level";
    EXPECT_EQ(m_view.At(r[1].handle).itemData, 1);
    ASSERT_NE(r[3].handle, nullptr);
    EXPECT_EQ(m_view.At(r[3].handle).itemData, 3) << "hidden items still use up their positions";
    EXPECT_EQ(m_view.items.size(), 2u);

    // Written back unchanged.
    m_tree.SaveFilterTree();
    FilterTreeModel again;
    ASSERT_EQ(again.ReloadFilterTree(), 0);
    ASSERT_EQ(again.Records().size(), r.size());
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_TRUE(again.Records()[i].SameContent(r[i])) << "record " << i;
}

// The flag on a child opens the item above it: "open" is expanded once because child2 carries the
// flag, while "closed" stays shut because its child does not.
TEST_F(FilterTreeTest, ChildExpandedFlagExpandsItsParent)
{
    WriteWholeFile(UserTreePath(),
                   XmlTree("1.0", XmlItem("A", XmlAttrs("closed", 0, 0, 0, 0, -25, 0),
                                            XmlItem("B", XmlAttrs("child", 0, 0, 0, 0, -25, 0))) +
                                           XmlItem("A", XmlAttrs("open", 0, 0, 0, 0, -25, 0),
                                                XmlItem("B", XmlAttrs("child2", 0, 0, 0, 0, -25, 0, "", 1))) +
                                           XmlItem("A", XmlAttrs("top expanded", 0, 0, 0, 0, -25, 0, "", 1))));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    EXPECT_EQ(m_view.At(m_tree.Records()[IndexOf("closed")].handle).expands, 0);
    EXPECT_EQ(m_view.At(m_tree.Records()[IndexOf("open")].handle).expands, 1);
}

// ------------------------------------------------------------ hostile and large files

TEST_F(FilterTreeTest, HostileAttributeValuesReadAsZeroOrNoGame)
{
    // Numbers that do not fit or are not decimal read as 0, though a leading blank is accepted, as
    // in " 1". The game numbers are chosen to expose wrapping: cut to eight bits, 258 would become
    // 2, which is Quake 3.
    WriteWholeFile(UserTreePath(),
                   XmlTree("1", "<I name=\"big\" value=\"99999999999999999999\" icon=\"2147483647\" state=\"1\" "
                                     "type=\"-99999999999\" game=\"300\" action=\"1\" expanded=\"7\"/>\n"
                                     "<I name=\"words\" value=\"ten\" icon=\"0x10\" state=\" 1\" game=\"-3\" "
                                     "action=\"2\"/>\n"
                                     "<I name=\"wrapping game\" game=\"258\" action=\"9\" type=\"4\"/>\n"));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    const auto& r = m_tree.Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].value, 0);
    EXPECT_EQ(r[0].type, 0);
    EXPECT_EQ(r[0].game, -1) << "out of range names no game, not a wrapped one";
    EXPECT_EQ(r[0].expanded, 1);
    // The icon is already the largest 32-bit value and the state adds 1, which would overflow a
    // plain sum.
    EXPECT_EQ(m_view.At(r[0].handle).image, 2147483647) << "icon + state saturates";
    EXPECT_EQ(r[1].value, 0);
    EXPECT_EQ(r[1].icon, 0);
    EXPECT_EQ(r[1].state, 1);
    // A negative number within range is kept as it is, since it names no game anyway.
    EXPECT_EQ(r[1].game, -3);

    // A game action on an item that names no game changes nothing.
    const GameIndex current = g_currentGame;
    EXPECT_EQ(Click("big"), TREE_RESULT_NOTHING);
    EXPECT_EQ(g_currentGame, current);
    // Type 4 is the hide-full switch, so a wrapped 258 would flip it in GameTable[2]. Entry 0 is
    // checked as well, in case a bad index falls back to the first game.
    const GAME_INFO before = GameTable[2];
    EXPECT_EQ(Click("wrapping game"), TREE_RESULT_NOTHING);
    EXPECT_EQ(GameTable[2].FilterHideFull, before.FilterHideFull);
    EXPECT_EQ(GameTable[0].FilterHideFull, 0);
}

TEST_F(FilterTreeTest, ThousandsOfItemsKeepPositionsInStep)
{
    std::string items;
    // Each group has one child, so parents and children alternate in the array and the 3000 rounds
    // give 6000 records.
    for (int i = 0; i < 3000; ++i)
        items += XmlItem("G", XmlAttrs("group " + std::to_string(i), i, 9, 0, i % 2, -25, 2),
                      XmlItem("C", XmlAttrs("child " + std::to_string(i), 0, 9, 0, 0, -25, 2)));
    WriteWholeFile(UserTreePath(), XmlTree("1", items));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    ASSERT_EQ(m_tree.Records().size(), 6000u);
    for (size_t i = 0; i < m_tree.Records().size(); ++i) {
        ASSERT_EQ(m_view.At(m_tree.Records()[i].handle).itemData, static_cast<int>(i));
        ASSERT_EQ(m_tree.FindItemRecord(m_tree.Records()[i].handle), static_cast<int>(i));
    }
    // A reload starts the positions again from zero.
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    // Each load empties the view once. Without that the second load would leave 12000 items, and
    // the old ones would carry positions of records that are gone.
    EXPECT_EQ(m_view.deleteAlls, 2);
    EXPECT_EQ(m_view.items.size(), 6000u);
    EXPECT_EQ(m_view.items.front()->itemData, 0);
}

// ------------------------------------------------------------ clicks

TEST_F(FilterTreeTest, EveryActionGivesItsResult)
{
    // Quake 4 is current and shows server 999 before each click.
    const std::vector<int32_t> kept{999}, emptied{}, rebuilt{0};
    struct Case {
        const char* item;
        int result;
        GameIndex currentAfter;
        bool commonEnding;
        std::vector<int32_t> quake4List;
        bool nodeHighlighted; // the current game's node after the click
    };
    // Action 1 returns the game's own index. Selecting the game that is already current highlights
    // its node but keeps the list. "Q3 hide full" changes a Quake 3 filter while Quake 4 stays
    // current, so it is Quake 4's list that is rebuilt.
    const Case cases[] = {
        {"Plain", TREE_RESULT_NOTHING, GAME_Q4, false, kept, false},             // action 0
        {"Q3", GAME_Q3, GAME_Q3, false, emptied, true},                          // action 1
        {"Q4 only select", TREE_RESULT_NOTHING, GAME_Q4, false, kept, true},     // action 4, same game
        {"Q3 favourites", TREE_RESULT_FAVOURITES_OPEN, GAME_Q3, false, emptied, true},
        {"Q3 with password", TREE_RESULT_FAVOURITES_PRIVATE, GAME_Q3, false, emptied, true},
        {"Q3 joined", TREE_RESULT_JOINED, GAME_Q3, false, emptied, true},
        {"Tick box", TREE_RESULT_NOTHING, GAME_Q4, true, rebuilt, true},         // action 2
        {"Editable", TREE_RESULT_NOTHING, GAME_Q4, true, rebuilt, true},         // action 3
        {"Below 50", TREE_RESULT_NOTHING, GAME_Q4, true, rebuilt, true},         // action 8
        {"Q3 hide full", TREE_RESULT_NOTHING, GAME_Q4, true, rebuilt, true},     // action 9
        {"At least", TREE_RESULT_NOTHING, GAME_Q4, true, rebuilt, true},         // action 11
        {"Strange action", TREE_RESULT_NOTHING, GAME_Q4, true, rebuilt, true},
        {"No game", TREE_RESULT_NOTHING, GAME_Q4, false, kept, false},           // action 1 without a game
    };
    WriteWholeFile(UserTreePath(), XmlTree("1", ClickTree()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A fresh load per case takes back the ticks and highlights of the click before.
        ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
        g_currentGame = GAME_Q4;
        // These settings live outside the tree, so the limits that "Below 50" and "At least"
        // switch on would otherwise carry over and could filter out the server in later cases.
        AppSettings.Ping = 0;
        AppSettings.NumMinPlayersActive = 0;
        AppSettings.NumMaxPlayersActive = 0;
        SERVER_INFO fast = ShownRecord(GAME_Q4);
        fast.dwPing = 20; // inside every response-time limit of the tree
        Add(GAME_Q4, fast, 1);
        SetVisible(GAME_Q4, {999});
        // A value no rebuild would report, so that the 1 checked below must come from this click.
        m_ui.itemCount = -1;
        // The counter runs on through the loop, so only the difference belongs to this case.
        const int clears = m_view.selectionClears;

        EXPECT_EQ(Click(c.item), c.result);
        EXPECT_EQ(g_currentGame.load(), c.currentAfter);
        EXPECT_EQ(m_view.selectionClears - clears, c.commonEnding ? 1 : 0);
        EXPECT_EQ(Indexes(Visible(GAME_Q4)), c.quake4List);
        if (c.commonEnding) {
            EXPECT_EQ(m_ui.itemCount, 1) << "the ending asks for a rebuild";
        }
        // The node looked at belongs to the game that is current after the click, so a switch to
        // Quake 3 is checked on the Quake 3 node.
        EXPECT_EQ(m_view.At(GameTable[c.currentAfter].TreeItem).highlighted, c.nodeHighlighted);
        // The next case must find its server at position 0 again.
        ClearAllServerLists();
    }
}

TEST_F(FilterTreeTest, NoSelectionDoesNothing)
{
    WriteWholeFile(UserTreePath(), XmlTree("1", ClickTree()));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    m_view.selected = nullptr;
    EXPECT_EQ(m_tree.TreeView_GetSelection2(), TREE_RESULT_NOTHING);
    EXPECT_EQ(m_view.selectionClears, 0);
    // A model without a view has no selection to ask for, and the call must cope with that too.
    FilterTreeModel bare; // no widget at all
    EXPECT_EQ(bare.TreeView_GetSelection2(), TREE_RESULT_NOTHING);
}

TEST_F(FilterTreeTest, GameNodeClickHighlightsOnlyThatGame)
{
    WriteWholeFile(UserTreePath(), XmlTree("1", ClickTree()));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    // Quake 4 is clicked first so that there is a highlight to take away when Quake 3 follows.
    EXPECT_EQ(Click("Q4"), GAME_Q4);
    EXPECT_EQ(Click("Q3"), GAME_Q3);
    EXPECT_TRUE(m_view.At(GameTable[GAME_Q3].TreeItem).highlighted);
    EXPECT_FALSE(m_view.At(GameTable[GAME_Q4].TreeItem).highlighted);
    EXPECT_GE(m_view.At(GameTable[GAME_Q3].TreeItem).expands, 1);
    EXPECT_EQ(AppSettings.LastGameView, GAME_Q3);
}

TEST_F(FilterTreeTest, TickActionTogglesStateAndImage)
{
    WriteWholeFile(UserTreePath(), XmlTree("1", ClickTree()));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    const int box = IndexOf("Tick box");
    const APP_SETTINGS settings = AppSettings;
    // An odd number of clicks shows the tick going on, off and on again. The item's icon is 9, so
    // the image moves between 9 and 10 with the state.
    for (int expected : {1, 0, 1}) {
        Click("Tick box");
        EXPECT_EQ(m_tree.Records()[box].state, expected);
        EXPECT_EQ(m_view.At(m_tree.Records()[box].handle).image, expected ? 10 : 9);
    }
    EXPECT_EQ(std::memcmp(&settings, &AppSettings, sizeof(APP_SETTINGS)), 0) << "no filter value changes";
}

TEST_F(FilterTreeTest, ResponseTimeItemsTickOneAtATime)
{
    WriteWholeFile(UserTreePath(), XmlTree("1", ClickTree()));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    const int first = IndexOf("Below 50");
    const int second = IndexOf("Below 100");
    struct Step {
        const char* click;
        int firstState;
        int secondState;
        int ping;
    };
    // The third step clicks the item that is already ticked, which clears it and sets the limit to
    // 0. The fourth shows that the group still works from a state with nothing ticked.
    const Step steps[] = {
        {"Below 50", 1, 0, 50}, {"Below 100", 0, 1, 100}, {"Below 100", 0, 0, 0}, {"Below 50", 1, 0, 50}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.click);
        Click(s.click);
        EXPECT_EQ(m_tree.Records()[first].state, s.firstState);
        EXPECT_EQ(m_tree.Records()[second].state, s.secondState);
        EXPECT_EQ(m_view.At(m_tree.Records()[first].handle).image, 9 + s.firstState);
        EXPECT_EQ(m_view.At(m_tree.Records()[second].handle).image, 9 + s.secondState);
        EXPECT_EQ(AppSettings.Ping, s.ping);
    }
}

TEST_F(FilterTreeTest, FilterClicksChangeTheirValues)
{
    WriteWholeFile(UserTreePath(), XmlTree("1", ClickTree()));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);

    Click("Q3 hide full");
    EXPECT_EQ(GameTable[GAME_Q3].FilterHideFull, 1);
    EXPECT_EQ(m_view.At(m_tree.Records()[IndexOf("Q3 hide full")].handle).image, 10);
    // The item's value is the bit 64: the first click ORs it into an empty mask, the second takes
    // it out again with XOR.
    Click("Q3 CTF");
    EXPECT_EQ(GameTable[GAME_Q3].FilterGameType, 64);
    Click("Q3 CTF");
    EXPECT_EQ(GameTable[GAME_Q3].FilterGameType, 0);
    EXPECT_EQ(m_tree.Records()[IndexOf("Q3 CTF")].state, 0);

    Click("At least");
    EXPECT_EQ(AppSettings.NumMinPlayers, 4);
    EXPECT_EQ(AppSettings.NumMinPlayersActive, 1);
    EXPECT_EQ(m_view.At(m_tree.Records()[IndexOf("At least")].handle).label, "At least 4");
    Click("At most");
    EXPECT_EQ(AppSettings.NumMaxPlayers, 20);
    EXPECT_EQ(AppSettings.NumMaxPlayersActive, 1);
    // The second click turns off the switch for the minimum. The label and the limit are tied to
    // the item's value, not to its tick.
    Click("At least");
    EXPECT_EQ(AppSettings.NumMinPlayersActive, 0);
}

TEST_F(FilterTreeTest, EditedLabelShowsUntilReloadAndIsNotSaved)
{
    WriteWholeFile(UserTreePath(), XmlTree("1", ClickTree()));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    const int item = IndexOf("Editable");
    Click("Editable");
    EXPECT_EQ(m_view.edited, m_tree.Records()[item].handle);
    // The 300 characters are cut to 256 for the label. The record's name is left alone, and since
    // saving writes the record, the edit is gone after the reload.
    m_tree.EndLabelEdit(m_view.edited, std::string(300, 'r'));
    EXPECT_EQ(m_view.At(m_tree.Records()[item].handle).label, std::string(256, 'r'));
    EXPECT_EQ(m_tree.Records()[item].name, "Editable");

    m_tree.SaveFilterTree();
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    EXPECT_EQ(m_view.At(m_tree.Records()[IndexOf("Editable")].handle).label, "Editable");
}

TEST_F(FilterTreeTest, CollapseClearsExpandedUpToAShallowerItem)
{
    // Levels: a2 b3 c4 d3 e2 f2, all expanded.
    auto open = [](const char* n) { return XmlAttrs(n, 0, 0, 0, 0, -25, 0, "", 1); };
    WriteWholeFile(UserTreePath(),
                   XmlTree("1", XmlItem("A", open("a"), XmlItem("B", open("b"), XmlItem("C", open("c"))) +
                                                              XmlItem("B", open("d"))) +
                                         XmlItem("A", open("e")) + XmlItem("A", open("f"))));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    // One character per record in file order, a to f, so a whole tree state can be compared at
    // once.
    auto flags = [&] {
        std::string s;
        for (const auto& r : m_tree.Records())
            s += r.expanded ? '1' : '0';
        return s;
    };
    ASSERT_EQ(flags(), "111111");
    // Collapsing b at level 3 clears flags forward through the array and stops after the first
    // item with a lower level. That clears b, c, d and also e at level 2, where the walk ends, so
    // f keeps its flag.
    m_tree.OnItemExpanded(m_tree.Records()[1].handle, false);
    EXPECT_EQ(flags(), "100001") << "b, its child, its sibling and the first shallower item";
    // Expanding is not the reverse of collapsing: it sets the flag of that one item and does not
    // bring back those of c, d and e.
    m_tree.OnItemExpanded(m_tree.Records()[1].handle, true);
    EXPECT_EQ(flags(), "110001");
    m_tree.OnItemExpanded(nullptr, false); // unknown handle: nothing
    EXPECT_EQ(flags(), "110001");
}

// ------------------------------------------------------------ countries

class CountryTreeTest : public FilterTreeTest {
protected:
    // Countries -> Europe (se, de), Asia (jp); an item after the root is also walked.
    void LoadCountries(int deState = 0, int europeState = 0)
    {
        const std::string tree =
            XmlItem("Game", XmlAttrs("Q3", 0, 0, 1024, 0, 2, 1)) +
            XmlItem("Countries", XmlAttrs("Countries", 1001, 9, 0, 0, -25, 10, "root"),
                 XmlItem("Continent", XmlAttrs("Europe", 0, 9, 0, europeState, -25, 10, "eu"),
                      XmlItem("Country", XmlAttrs("Sweden", 0, 9, 0, 0, -25, 10, "se")) +
                          XmlItem("Country", XmlAttrs("Germany", 0, 9, 0, deState, -25, 10, "de"))) +
                     XmlItem("Continent", XmlAttrs("Asia", 0, 9, 0, 0, -25, 10, "as"),
                          XmlItem("Country", XmlAttrs("Japan", 0, 9, 0, 0, -25, 10, "jp")))) +
            XmlItem("Country", XmlAttrs("Afterwards", 0, 9, 0, 0, -25, 10, "usaxyz"));
        WriteWholeFile(UserTreePath(), XmlTree("1", tree));
        ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    }
    int ImageOf(const char* name) { return m_view.At(m_tree.Records()[IndexOf(name)].handle).image; }
    // Six images in tree order, groups before their members. With icon 9, a 9 is unticked, 10
    // ticked and 11 a group that is ticked in part.
    std::string Images()
    {
        std::string s;
        for (const char* n : {"Countries", "Europe", "Sweden", "Germany", "Asia", "Japan"})
            s += std::to_string(ImageOf(n)) + " ";
        return s;
    }
};

TEST_F(CountryTreeTest, TickedCountryMarksItsGroupsPartly)
{
    // Only Germany is ticked in the file. The load itself works out the partly marks of Europe and
    // the root, and a partly marked group does not enter the selection.
    LoadCountries(1);
    EXPECT_EQ(CountrySelection(), std::vector<std::string>{"de"});
    EXPECT_EQ(Images(), "11 11 9 10 9 9 ");
}

TEST_F(CountryTreeTest, GroupClickTicksAllBelowAndSelectsGroupAndChildren)
{
    LoadCountries();
    EXPECT_TRUE(CountrySelection().empty());
    Click("Europe");
    EXPECT_EQ(Images(), "11 10 10 10 9 9 ");
    // Members come before their group, so "eu" follows "se" and "de". The root is only partly
    // ticked and stays out.
    EXPECT_EQ(CountrySelection(), (std::vector<std::string>{"se", "de", "eu"}));
    Click("Japan");
    EXPECT_EQ(CountrySelection(), (std::vector<std::string>{"se", "de", "eu", "jp"}));
    EXPECT_EQ(ImageOf("Asia"), 11);

    Click("Europe"); // unticks Europe and its countries
    // The root keeps its partly mark because Japan is still ticked below it.
    EXPECT_EQ(Images(), "11 9 9 9 11 10 ");
    EXPECT_EQ(CountrySelection(), std::vector<std::string>{"jp"});
    Click("Japan");
    EXPECT_EQ(Images(), "9 9 9 9 9 9 ") << "partly marks go when nothing below is ticked";
    EXPECT_TRUE(CountrySelection().empty());
}

TEST_F(CountryTreeTest, RootClickTicksEverythingAndFollowingSiblingsAreWalked)
{
    LoadCountries();
    Click("Countries");
    EXPECT_EQ(Images(), "10 10 10 10 10 10 ");
    // The root's own code "root" is cut to three characters like the others and comes last, after
    // its continents.
    EXPECT_EQ(CountrySelection(), (std::vector<std::string>{"se", "de", "eu", "jp", "as", "roo"}));
    Click("Afterwards");
    // The first four characters enter the selection, which keeps three.
    EXPECT_EQ(CountrySelection().back(), "usa");
    EXPECT_EQ(m_view.selectionClears, 2);
}

TEST_F(CountryTreeTest, TickedGroupFromTheFileStaysTicked)
{
    // Europe is ticked but Sweden is not. Loading keeps that mix: the group's tick is not passed
    // down, so "se" is missing from the selection, unlike after a click on Europe.
    LoadCountries(1, 1);
    EXPECT_EQ(ImageOf("Europe"), 10) << "a ticked group is not downgraded to partly";
    EXPECT_EQ(CountrySelection(), (std::vector<std::string>{"de", "eu"}));
}

TEST_F(CountryTreeTest, NoCountryRootMeansNoSelection)
{
    WriteWholeFile(UserTreePath(),
                   XmlTree("1", XmlItem("Country", XmlAttrs("Loose", 0, 9, 0, 1, -25, 10, "se"))));
    // An old selection is put in place first, to show that the load empties it rather than leaving
    // it when the tree has no country root.
    SetCountrySelection({"de"});
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    EXPECT_TRUE(CountrySelection().empty());
}

// ------------------------------------------------------------ values and lookups

TEST_F(FilterTreeTest, SetAndGetFilterItemValue)
{
    WriteWholeFile(UserTreePath(),
                   XmlTree("1", XmlItem("P", XmlAttrs("Min", 3, 9, 100, 0, -25, 8)) +
                                         XmlItem("P", XmlAttrs("Min shown", 5, 9, 100, 0, -25, 11)) +
                                         XmlItem("P", XmlAttrs("Max", 30, 9, 101, 0, -25, 11))));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    struct GetCase {
        int32_t type;
        int32_t action;
        int32_t value;
    };
    // Both type and action must match: type 101 exists with action 11 only, so asking for action 8
    // gives 0, the same answer as for the unknown type 55.
    for (const GetCase& c : {GetCase{100, 8, 3}, GetCase{100, 11, 5}, GetCase{101, 11, 30}, GetCase{101, 8, 0},
                             GetCase{55, 11, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.type << "/" << c.action);
        EXPECT_EQ(m_tree.GetFilterItemValue(c.type, c.action), c.value);
    }

    // Setting goes by type alone and stops at the first match. The result is 1 when an item was
    // found and 0 when not, and the label is rewritten only where the action shows the value.
    EXPECT_EQ(m_tree.SetFilterItemValue(100, 8), 1);
    EXPECT_EQ(m_tree.Records()[0].value, 8) << "the first item of the type";
    EXPECT_EQ(m_tree.Records()[1].value, 5);
    EXPECT_EQ(m_view.At(m_tree.Records()[0].handle).label, "Min") << "action 8 keeps its label";
    EXPECT_EQ(m_tree.SetFilterItemValue(101, 12), 1);
    EXPECT_EQ(m_view.At(m_tree.Records()[2].handle).label, "Max 12");
    EXPECT_EQ(m_tree.SetFilterItemValue(77, 1), 0);
}

TEST_F(FilterTreeTest, LookupsReturnTheFirstMatch)
{
    GameTable[GAME_Q4].Active = 0;
    WriteWholeFile(UserTreePath(),
                   XmlTree("1", XmlItem("G", XmlAttrs("hidden q4", 1001, 0, 0, 0, 3, 1)) +
                                         XmlItem("G", XmlAttrs("q3", 7, 0, 0, 0, 2, 1)) +
                                         XmlItem("G", XmlAttrs("q3 again", 1001, 0, 0, 0, 2, 5))));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    const auto& r = m_tree.Records();
    EXPECT_EQ(m_tree.FindGameItem(2), r[1].handle);
    EXPECT_EQ(m_tree.FindGameItem(3), nullptr) << "the first item of an inactive game has no handle";
    EXPECT_EQ(m_tree.FindGameItem(8), nullptr);
    EXPECT_EQ(m_tree.FindItemByValue(7), r[1].handle);
    // The search stops at the hidden first record and returns its null handle. It does not go on
    // to the third record, which has the same value and is shown.
    EXPECT_EQ(m_tree.FindItemByValue(1001), nullptr) << "first match in array order, even when hidden";
    EXPECT_EQ(m_tree.FindItemRecord(r[2].handle), 2);
    // The hidden first record has a null handle as well, yet a null handle must not find it: the
    // result is -1 and not 0.
    EXPECT_EQ(m_tree.FindItemRecord(nullptr), -1);
    int unrelated = 0;
    EXPECT_EQ(m_tree.FindItemRecord(&unrelated), -1);
}

} // namespace
