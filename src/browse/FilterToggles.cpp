/*
 * Flips a clicked filter item and stores the outcome, either in one game's switches and masks or
 * in the global settings. Both functions compute the new state from the item, write the matching
 * field and return the state; the item itself is passed as const, so showing the result is left to
 * the caller.
 */
#include "browse/FilterToggles.h"

#include "storage/Settings.h"

namespace {

// Any nonzero state counts as on, and the result is exactly 0 or 1.
int32_t Toggled(const FILTER_ITEM_STATE& item)
{
    return item.state != 0 ? 0 : 1;
}

// The per-game switch an item type stands for; null for the other types.
int32_t* GameSwitch(GAME_INFO& game, int32_t type)
{
    switch (type) {
    case FILTER_PUNKBUSTER: return &game.FilterPunkbuster;
    case FILTER_ONLY_PRIVATE: return &game.FilterOnlyPrivate;
    case FILTER_HIDE_FULL: return &game.FilterHideFull;
    case FILTER_HIDE_EMPTY: return &game.FilterHideEmpty;
    case FILTER_HIDE_OFFLINE: return &game.FilterHideOffline;
    case FILTER_PURE: return &game.FilterPure;
    case FILTER_RANKED: return &game.FilterRanked;
    case FILTER_HIDE_BOTS: return &game.FilterHideBots;
    case FILTER_NO_PRIVATE: return &game.FilterNoPrivate;
    default: return nullptr;
    }
}

// Items of these two types do not toggle: both callers hand back the state they came with.
bool IsInert(int32_t type)
{
    return type == 0 || type == 32;
}

} // namespace

int32_t ToggleGameFilter(GAME_INFO& game, const FILTER_ITEM_STATE& item)
{
    if (IsInert(item.type))
        return item.state;
    const int32_t state = Toggled(item);
    if (int32_t* value = GameSwitch(game, item.type)) {
        *value = state;
        return state;
    }
    // These two types share one field among many items, each owning the bits in its value. With a
    // mask of 5, switching on value 2 gives 7, and switching it off again gives 5. The XOR clears
    // bits only if they are set, so item state and mask must agree beforehand.
    int32_t* mask = item.type == FILTER_MOD        ? &game.FilterMod
                    : item.type == FILTER_GAME_TYPE ? &game.FilterGameType
                                                    : nullptr;
    if (!mask)
        return 0;
    *mask = state ? (*mask | item.value) : (*mask ^ item.value);
    return state;
}

int32_t ToggleGlobalFilter(const FILTER_ITEM_STATE& item, std::span<FILTER_ITEM_STATE> treeItems)
{
    if (IsInert(item.type))
        return item.state;
    // Taken before the loop below, which may reset the very item that was passed in.
    const int32_t state = Toggled(item);
    switch (item.type) {
    case FILTER_RESPONSE_TIME:
        // At most one response time limit holds at once, so every such item is cleared first; the
        // new state reaches the clicked one through the return value.
        for (FILTER_ITEM_STATE& other : treeItems) {
            if (other.type == FILTER_RESPONSE_TIME)
                other.state = 0;
        }
        AppSettings.Ping = state ? item.value : 0;
        return state;
    case FILTER_MIN_PLAYERS:
        // The number is stored even when switching off; the separate active flag decides whether
        // it counts.
        AppSettings.NumMinPlayers = item.value;
        AppSettings.NumMinPlayersActive = static_cast<int8_t>(state);
        return state;
    case FILTER_MAX_PLAYERS:
        AppSettings.NumMaxPlayers = item.value;
        AppSettings.NumMaxPlayersActive = static_cast<int8_t>(state);
        return state;
    // Nothing is stored here for these types, whose switches are per game and written by
    // ToggleGameFilter.
    case FILTER_PUNKBUSTER:
    case FILTER_ONLY_PRIVATE:
    case FILTER_HIDE_FULL:
    case FILTER_HIDE_EMPTY:
    case FILTER_HIDE_OFFLINE:
    case FILTER_HIDE_BOTS:
    case FILTER_NO_PRIVATE:
        return state;
    default:
        return 0;
    }
}
