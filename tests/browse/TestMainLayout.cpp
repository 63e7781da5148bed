// The main window's geometry: default splitters, every child's rectangle,
// the splitter rules and the view toggles, for a 1000 x 700 client area.
#include "browse/MainLayout.h"

#include <gtest/gtest.h>

namespace {

// One client size serves most tests, so the expected figures can be worked out by hand: 700 less
// 60 leaves the 640 that the comments below start from.
constexpr int kW = 1000;
constexpr int kH = 700;

} // namespace

TEST(MainLayoutTest, DefaultsPlaceEveryChild)
{
    const LayoutState state = InitViews(kW, kH);
    EXPECT_EQ(state.leftWidth, 280);        // 1000 - 720
    EXPECT_EQ(state.treeHeight, 515);       // 640 * 0.75 + 35
    EXPECT_EQ(state.serverListHeight, 388); // 640 - 120 - 132: six rule rows above the preview

    // The parts fit together with gaps of 4: 35 + 515 + 4 = 554 for the buddy list and 35 + 388 +
    // 4 = 427 for the lists on the right. Buddy list, player list and preview all end at 679, just
    // above the status line at 680.
    const MainLayout layout = LayoutMainWindow(kW, kH, state, ViewSwitches{});
    EXPECT_EQ(layout.filterTree, (LayoutRect{0, 35, 280, 515}));
    EXPECT_EQ(layout.buddyList, (LayoutRect{0, 554, 280, 125}));
    EXPECT_EQ(layout.serverList, (LayoutRect{284, 35, 716, 388}));
    EXPECT_EQ(layout.playerList, (LayoutRect{284, 427, 465, 252}));   // 716 * 0.65
    EXPECT_EQ(layout.ruleList, (LayoutRect{753, 427, 250, 132}));     // 280 + 465.4 + 8
    EXPECT_EQ(layout.statusField, (LayoutRect{20, 680, 750, 20}));
    EXPECT_EQ(layout.progressBar, (LayoutRect{770, 680, 228, 20}));
    EXPECT_EQ(layout.preview, (LayoutRect{753, 559, 120, 120}));
}

TEST(MainLayoutTest, DefaultsLeaveTheRuleListItsRowsWhileTheServerListKeepsHalf)
{
    struct Case {
        int width, height, ruleListHeight;
        int serverListHeight, ruleHeight;
    };
    // The server list gets what the preview and the rule rows leave, held between 50 and 70 % of
    // the height less 60. At 1200 that is 1140 - 120 - 132 = 888, cut to 798; at 460 it is 400 -
    // 120 - 170 = 110, raised to 200.
    const Case cases[] = {
        {1000, 700, 132, 388, 132},  // designed font
        {1000, 700, 170, 350, 170},  // a taller desktop font: the server list gives way
        {1000, 1200, 132, 798, 222}, // tall window: the server list keeps 70 %
        {800, 460, 170, 200, 80},    // small window: the server list keeps half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " rows " +
                     std::to_string(c.ruleListHeight));
        const LayoutState state = InitViews(c.width, c.height, c.ruleListHeight);
        EXPECT_EQ(state.serverListHeight, c.serverListHeight);
        const MainLayout layout = LayoutMainWindow(c.width, c.height, state, ViewSwitches{});
        EXPECT_EQ(layout.ruleList.height, c.ruleHeight);
        // The rule list must end exactly where the preview starts, also when it gets more or less
        // than the height asked for, as with 222 and 80.
        EXPECT_EQ(layout.ruleList.y + layout.ruleList.height, layout.preview.y); // right above it
    }
}

TEST(MainLayoutTest, HiddenListsGiveTheirWidthToTheOther)
{
    const LayoutState state = InitViews(kW, kH);
    ViewSwitches noRules;
    noRules.serverRules = false;
    MainLayout layout = LayoutMainWindow(kW, kH, state, noRules);
    // 716 is the full width right of the splitter, 1000 - 284, with no gap taken off for the
    // hidden list.
    EXPECT_EQ(layout.playerList.width, 716);
    EXPECT_EQ(layout.ruleList.width, 0);

    ViewSwitches noPlayers;
    noPlayers.playerList = false;
    layout = LayoutMainWindow(kW, kH, state, noPlayers);
    EXPECT_EQ(layout.playerList.width, 0);
    EXPECT_EQ(layout.ruleList.x, 285); // 280 + (0 + 0.35 + 1) * 4, truncated
    EXPECT_EQ(layout.ruleList.width, 716);
}

TEST(MainLayoutTest, SplittersFollowTheirLimits)
{
    struct Case {
        SplitterId splitter;
        int x, y;
        int leftWidth, treeHeight, serverListHeight;
    };
    const LayoutState start = InitViews(kW, kH);
    // Heights are measured from the top of the content at 35, so y 300 gives 265 and y 690, held
    // at 640, gives 605. The pane splitter adds 2 to x: 31 gives 33, while 10 falls back to 30.
    const Case cases[] = {
        {SPLITTER_TREE, 0, 300, 280, 265, 388},
        {SPLITTER_TREE, 0, 690, 280, 605, 388},        // below H - 60: at H - 60
        {SPLITTER_SERVER_LIST, 500, 400, 280, 515, 365},
        {SPLITTER_SERVER_LIST, 500, 699, 280, 515, 605},
        {SPLITTER_PANES, 10, 300, 30, 515, 388},       // far left: 30
        {SPLITTER_PANES, 31, 300, 33, 515, 388},
        {SPLITTER_PANES, 400, 300, 402, 515, 388},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.splitter) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        // Each row works on a copy of the starting state, so one release does not shift the next.
        LayoutState state = start;
        ReleaseSplitter(c.splitter, c.x, c.y, kH, state);
        EXPECT_EQ(state.leftWidth, c.leftWidth);
        EXPECT_EQ(state.treeHeight, c.treeHeight);
        EXPECT_EQ(state.serverListHeight, c.serverListHeight);
    }
    // These pairs pin the exact limits: y must be above 55 for the tree and below 640 for the
    // server list, and x above 30 for the panes. A release is still placed where a drag is
    // refused: x 10 gives 30 and y 699 gives 605.
    EXPECT_FALSE(SplitterDragAccepts(SPLITTER_TREE, 0, 55, kH));
    EXPECT_TRUE(SplitterDragAccepts(SPLITTER_TREE, 0, 56, kH));
    EXPECT_FALSE(SplitterDragAccepts(SPLITTER_SERVER_LIST, 0, 640, kH));
    EXPECT_FALSE(SplitterDragAccepts(SPLITTER_PANES, 30, 300, kH));
    EXPECT_TRUE(SplitterDragAccepts(SPLITTER_PANES, 31, 300, kH));
}

TEST(MainLayoutTest, HitRectanglesSitUnderTheirListsAndPullBackFromTheBottom)
{
    LayoutState state = InitViews(kW, kH);
    MainLayout layout = LayoutMainWindow(kW, kH, state, ViewSwitches{});
    // Each bar starts where its list ends: 35 + 515 = 550 and 35 + 388 = 423. It is 6 high while
    // the gap is 4, so it reaches 2 into the list below.
    auto rects = UpdateSplitterRects(kW, kH, state, layout);
    EXPECT_EQ(rects[SPLITTER_TREE], (LayoutRect{0, 550, 280, 6}));
    EXPECT_EQ(rects[SPLITTER_PANES], (LayoutRect{280, 35, 4, 640}));
    EXPECT_EQ(rects[SPLITTER_SERVER_LIST], (LayoutRect{284, 423, 716, 6}));

    // The window shrank under the stored positions.
    state.treeHeight = 650;
    state.serverListHeight = 641;
    layout = LayoutMainWindow(kW, kH, state, ViewSwitches{});
    // The call also writes corrected heights back into state. Both stored heights would end too
    // near the bottom, at 685 and 676, and are set to 615, which ends at 650.
    UpdateSplitterRects(kW, kH, state, layout);
    EXPECT_EQ(state.treeHeight, 615);
    EXPECT_EQ(state.serverListHeight, 615);
}

TEST(MainLayoutTest, ViewTogglesMoveTheSplitters)
{
    LayoutState state = InitViews(kW, kH);
    ViewSwitches views;
    // Without the buddy list the tree takes the full 640.
    ToggleView(VIEW_ITEM_BUDDYLIST, kH, views, state);
    EXPECT_FALSE(views.buddyList);
    EXPECT_EQ(state.treeHeight, 640);
    // Showing the list again does not bring back the earlier 515; the tree gets a fixed share
    // instead.
    ToggleView(VIEW_ITEM_BUDDYLIST, kH, views, state);
    EXPECT_EQ(state.treeHeight, 416); // 640 * 0.65

    // Both lists under the server list hidden: it takes the whole height;
    // the player list back: half of it.
    ToggleView(VIEW_ITEM_SERVER_RULES, kH, views, state);
    // Hiding the rules alone changes nothing here, since the player list still needs the space
    // below.
    EXPECT_EQ(state.serverListHeight, 388);
    ToggleView(VIEW_ITEM_PLAYERLIST, kH, views, state);
    EXPECT_EQ(state.serverListHeight, 640);
    ToggleView(VIEW_ITEM_PLAYERLIST, kH, views, state);
    EXPECT_EQ(state.serverListHeight, 320);
    EXPECT_TRUE(views.playerList);
    EXPECT_FALSE(views.serverRules);

    // The preview has no splitter of its own, so switching it only changes the flag and leaves the
    // stored height alone.
    ToggleView(VIEW_ITEM_MAP_PREVIEW, kH, views, state);
    EXPECT_FALSE(views.mapPreview);
    EXPECT_EQ(state.serverListHeight, 320);
}

TEST(MainLayoutTest, StretchedFiguresKeepTheListsAboveTheStatusLineAndBelowTheBandBar)
{
    for (double scale : {1.0, 1.3, 1.7, 2.5}) {
        const LayoutMetrics metrics = ScaledLayoutMetrics(scale);
        const int height = 1400;
        // The same metrics go to both calls; heights worked out for one scale and placed with
        // another would not line up.
        const MainLayout layout = LayoutMainWindow(kW, height, InitViews(kW, height, 132, metrics), ViewSwitches{}, metrics);
        EXPECT_EQ(layout.statusField.height, metrics.status) << scale;
        EXPECT_EQ(layout.serverList.y, metrics.contentTop) << scale;
        EXPECT_EQ(layout.preview.height, metrics.preview) << scale;
        for (const LayoutRect& list : {layout.buddyList, layout.playerList, layout.ruleList, layout.preview})
            EXPECT_LE(list.y + list.height, layout.statusField.y) << scale;
        EXPECT_EQ(layout.preview.y, layout.ruleList.y + layout.ruleList.height) << scale;
        // The server list must end before the lists below it at any of these scales, so the gap
        // may grow but the two cannot overlap.
        EXPECT_LE(layout.serverList.y + layout.serverList.height, layout.playerList.y) << scale;
    }
    // The status line is 20 high as designed, so a scale of 2 gives 40. A scale below 1 is treated
    // as 1, which keeps the content top at 35 and not 17.
    EXPECT_EQ(ScaledLayoutMetrics(2.0).status, 40);
    EXPECT_EQ(ScaledLayoutMetrics(0.5).contentTop, 35); // never smaller than designed
}
