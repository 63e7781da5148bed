/*
 * Checks how a click on a filter item changes the stored filters. ToggleGameFilter works on one
 * game's record and ToggleGlobalFilter on AppSettings; both take an item's type, value and state
 * before the click and return the state after it. The caller stores that result, as the
 * response-time test does, while the other items of a group are unticked through the list passed
 * along. Most tests copy the record or the settings first and compare afterwards, so a stray write
 * to another field shows up.
 */
#include "BrowseTestKit.h"

#include "browse/FilterToggles.h"
#include "browse/ServerFilter.h"

#include <cstring>
#include <vector>

namespace {

class FilterToggleTest : public BrowseTest {
protected:
    // Comparing the bytes covers the fields a test does not name, so a new field in the record is
    // covered without a change here.
    static bool SameGame(const GAME_INFO& a, const GAME_INFO& b)
    {
        return std::memcmp(&a, &b, sizeof(GAME_INFO)) == 0;
    }
    static bool SameSettings(const APP_SETTINGS& a, const APP_SETTINGS& b)
    {
        return std::memcmp(&a, &b, sizeof(APP_SETTINGS)) == 0;
    }
};

TEST_F(FilterToggleTest, GameSwitchTakesTheToggledState)
{
    // A pointer to member lets one loop set and check a different field of the record for each
    // item type.
    struct SwitchCase {
        int32_t type;
        int32_t GAME_INFO::*field;
    };
    const SwitchCase cases[] = {
        {1, &GAME_INFO::FilterPunkbuster}, {2, &GAME_INFO::FilterOnlyPrivate},
        {4, &GAME_INFO::FilterHideFull},   {8, &GAME_INFO::FilterHideEmpty},
        {16, &GAME_INFO::FilterHideOffline}, {26, &GAME_INFO::FilterPure},
        {27, &GAME_INFO::FilterRanked},    {64, &GAME_INFO::FilterHideBots},
        {128, &GAME_INFO::FilterNoPrivate},
    };
    for (const SwitchCase& c : cases) {
        for (int32_t before : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "type " << c.type << " state " << before);
            GAME_INFO& game = GameTable[GAME_Q3];
            ClearFilters(game);
            game.*c.field = before;
            GAME_INFO expected = game;
            expected.*c.field = 1 - before;

            // The value 7 must have no effect: a switch stores the new tick state, 0 or 1, and not
            // the item's value.
            EXPECT_EQ(ToggleGameFilter(game, {c.type, 7, before}), 1 - before);
            EXPECT_TRUE(SameGame(game, expected)) << "another field changed";
        }
    }
}

TEST_F(FilterToggleTest, GameMaskTicksWithOrAndUnticksWithXor)
{
    // The item's state before the click picks the operation: 0 ORs the value into the mask, 1 XORs
    // it. So 0x05 with 0x04 gives 0x01 on untick, but a mask of 0x01 that lacks the bit gains it
    // and becomes 0x05. The result follows the state alone, not the mask.
    struct MaskCase {
        int32_t type;
        int32_t GAME_INFO::*mask;
        int32_t before;
        int32_t value;
        int32_t state;
        int32_t after;
        int32_t result;
    };
    const MaskCase cases[] = {
        {24, &GAME_INFO::FilterMod, 0x01, 0x04, 0, 0x05, 1},
        {24, &GAME_INFO::FilterMod, 0x05, 0x04, 0, 0x05, 1},
        {24, &GAME_INFO::FilterMod, 0x05, 0x04, 1, 0x01, 0},
        {24, &GAME_INFO::FilterMod, 0x01, 0x04, 1, 0x05, 0}, // XOR sets a bit that was clear
        {25, &GAME_INFO::FilterGameType, 0x0100, 0x0040, 0, 0x0140, 1},
        {25, &GAME_INFO::FilterGameType, 0x0140, 0x0040, 1, 0x0100, 0},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " mask " << c.before << " state " << c.state);
        GAME_INFO& game = GameTable[GAME_Q3];
        ClearFilters(game);
        game.*c.mask = c.before;
        GAME_INFO expected = game;
        expected.*c.mask = c.after;
        EXPECT_EQ(ToggleGameFilter(game, {c.type, c.value, c.state}), c.result);
        EXPECT_TRUE(SameGame(game, expected));
    }
}

TEST_F(FilterToggleTest, InertAndUnknownTypesChangeNoFilter)
{
    // Types 0 and 32 hand back the state they were given, so a click does not even move the tick.
    // A type that is not known returns 0 whatever the state was. Both functions must agree on
    // this.
    struct InertCase {
        int32_t type;
        int32_t state;
        int32_t result;
    };
    const InertCase cases[] = {
        {0, 1, 1}, {0, 0, 0}, {32, 1, 1}, {32, 0, 0}, // not even the tick
        {3, 1, 0}, {3, 0, 0}, {1024, 1, 0},            // state becomes 0
    };
    for (const InertCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " state " << c.state);
        const GAME_INFO gameBefore = GameTable[GAME_Q3];
        EXPECT_EQ(ToggleGameFilter(GameTable[GAME_Q3], {c.type, 50, c.state}), c.result);
        EXPECT_TRUE(SameGame(GameTable[GAME_Q3], gameBefore));

        const APP_SETTINGS settingsBefore = AppSettings;
        EXPECT_EQ(ToggleGlobalFilter({c.type, 50, c.state}), c.result);
        EXPECT_TRUE(SameSettings(AppSettings, settingsBefore));
    }
}

TEST_F(FilterToggleTest, ResponseTimeItemsFormAGroup)
{
    // The item of type 1 sits ticked among the limits to show that the group is formed by type and
    // not by position.
    std::vector<FILTER_ITEM_STATE> tree = {
        {28, 50, 1}, {28, 100, 0}, {1, 0, 1}, {28, 150, 0},
    };
    AppSettings.Ping = 50;

    // Ticking the second unticks the first and sets its own limit.
    tree[1].state = ToggleGlobalFilter(tree[1], tree);
    EXPECT_EQ(AppSettings.Ping, 100);
    EXPECT_EQ(tree[0].state, 0);
    EXPECT_EQ(tree[1].state, 1);
    EXPECT_EQ(tree[2].state, 1) << "an item of another type was unticked";
    EXPECT_EQ(tree[3].state, 0);

    // Clicking the ticked one turns the limit off and leaves none ticked.
    tree[1].state = ToggleGlobalFilter(tree[1], tree);
    EXPECT_EQ(AppSettings.Ping, 0);
    for (size_t i : {0u, 1u, 3u})
        EXPECT_EQ(tree[i].state, 0) << "item " << i;
}

TEST_F(FilterToggleTest, PlayerCountItemsSetTheLimitAndItsSwitch)
{
    // Types 100 and 101 mirror each other for the minimum and the maximum, so the references pick
    // the fields and one body checks both.
    for (int32_t type : {100, 101}) {
        int32_t& limit = type == 100 ? AppSettings.NumMinPlayers : AppSettings.NumMaxPlayers;
        int8_t& active = type == 100 ? AppSettings.NumMinPlayersActive : AppSettings.NumMaxPlayersActive;
        int8_t& otherActive = type == 100 ? AppSettings.NumMaxPlayersActive : AppSettings.NumMinPlayersActive;
        SCOPED_TRACE(type);
        limit = 0;
        active = 0;
        otherActive = 0;

        EXPECT_EQ(ToggleGlobalFilter({type, 6, 0}), 1);
        EXPECT_EQ(limit, 6);
        EXPECT_EQ(active, 1);
        EXPECT_EQ(ToggleGlobalFilter({type, 8, 1}), 0);
        EXPECT_EQ(limit, 8) << "the value is taken on untick as well";
        EXPECT_EQ(active, 0);
        // The other limit's switch must stay off, which catches a mix-up of the two types.
        EXPECT_EQ(otherActive, 0);
    }
}

TEST_F(FilterToggleTest, GlobalSwitchItemsOnlyToggleTheirTick)
{
    // These types are switches in a game's record, but as global items they store nothing: the
    // returned state is the whole effect.
    for (int32_t type : {1, 2, 4, 8, 16, 64, 128}) {
        for (int32_t before : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " state " << before);
            const APP_SETTINGS settingsBefore = AppSettings;
            const GAME_INFO gameBefore = GameTable[GAME_Q3];
            EXPECT_EQ(ToggleGlobalFilter({type, 1, before}), 1 - before);
            EXPECT_TRUE(SameSettings(AppSettings, settingsBefore));
            EXPECT_TRUE(SameGame(GameTable[GAME_Q3], gameBefore));
        }
    }
}

// SetViewMode takes no game and writes to the one in g_currentGame, so that has to be set before
// the call.
TEST_F(FilterToggleTest, ViewModeGoesToTheCurrentGameOnly)
{
    g_currentGame = GAME_Q4;
    SetViewMode(VIEW_FAVOURITES_PRIVATE);
    EXPECT_EQ(GameTable[GAME_Q4].ViewFlags, VIEW_FAVOURITES_PRIVATE);
    EXPECT_EQ(GameTable[GAME_Q3].ViewFlags, VIEW_ALL);
    SetViewMode(VIEW_ALL);
    EXPECT_EQ(GameTable[GAME_Q4].ViewFlags, VIEW_ALL);
}

} // namespace
