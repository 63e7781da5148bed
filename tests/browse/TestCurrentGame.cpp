// The game switch on its own, with no filter tree or widget around it.
#include "BrowseTestKit.h"

#include "browse/CurrentGame.h"
#include "browse/FilterTree.h"

namespace {

using CurrentGameTest = BrowseTest;

// Each case starts from Quake 4 with server 7 listed and Quake 3 with server 8. Clicking the same
// game again succeeds but keeps server 7, and an index outside the table is refused with nothing
// changed.
TEST_F(CurrentGameTest, SwitchSetsTheGameAndEmptiesOnlyAChangedGamesList)
{
    struct Case {
        const char* what;
        int game;
        bool switched;
        GameIndex currentAfter;
        bool quake4ListKept;
    };
    const Case cases[] = {
        {"another game", GAME_Q3, true, GAME_Q3, false},
        {"the current game again", GAME_Q4, true, GAME_Q4, true},
        {"below the games", -1, false, GAME_Q4, true},
        {"past the games", MAX_GAMES, false, GAME_Q4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_currentGame = GAME_Q4;
        // A third game, neither the current nor the target one, so that a refused switch shows as
        // GAME_ET left in place.
        AppSettings.LastGameView = GAME_ET;
        SetVisible(GAME_Q4, {7});
        SetVisible(GAME_Q3, {8});

        EXPECT_EQ(SwitchCurrentGame(c.game), c.switched);
        EXPECT_EQ(g_currentGame.load(), c.currentAfter);
        EXPECT_EQ(AppSettings.LastGameView, c.switched ? c.game : GAME_ET);
        EXPECT_EQ(Indexes(Visible(GAME_Q4)), c.quake4ListKept ? std::vector<int32_t>{7} : std::vector<int32_t>{});
        EXPECT_EQ(Indexes(Visible(GAME_Q3)), std::vector<int32_t>{8}) << "the new game's list is left alone";
    }
}

TEST_F(CurrentGameTest, TreeWithoutAViewStillSwitches)
{
    // With no view there is no node to highlight, so the result is 0, yet the game and the
    // remembered view still change.
    g_currentGame = GAME_ET;
    FilterTreeModel tree;
    EXPECT_EQ(tree.SelectGame(GAME_Q3), 0) << "nothing to highlight";
    EXPECT_EQ(g_currentGame.load(), GAME_Q3);
    EXPECT_EQ(AppSettings.LastGameView, GAME_Q3);
}

} // namespace
