#pragma once
// One click on a filter item of the filter tree: the tick toggles by its
// state before the click (ticked -> 0, anything else -> 1) and the filter
// value the item stands for follows. The caller stores the returned state
// into its item and asks for a rebuild.
#include "core/GameTable.h"

#include <cstdint>
#include <span>

// The part of a filter tree item a click reads.
struct FILTER_ITEM_STATE {
    int32_t type;
    int32_t value;
    int32_t state; // 0 unticked, 1 ticked
};

// Filter item types.
inline constexpr int32_t FILTER_PUNKBUSTER = 1;
inline constexpr int32_t FILTER_ONLY_PRIVATE = 2;
inline constexpr int32_t FILTER_HIDE_FULL = 4;
inline constexpr int32_t FILTER_HIDE_EMPTY = 8;
inline constexpr int32_t FILTER_HIDE_OFFLINE = 16;
inline constexpr int32_t FILTER_MOD = 24;
inline constexpr int32_t FILTER_GAME_TYPE = 25;
inline constexpr int32_t FILTER_PURE = 26;
inline constexpr int32_t FILTER_RANKED = 27;
inline constexpr int32_t FILTER_RESPONSE_TIME = 28;
inline constexpr int32_t FILTER_HIDE_BOTS = 64;
inline constexpr int32_t FILTER_NO_PRIVATE = 128;
inline constexpr int32_t FILTER_MIN_PLAYERS = 100;
inline constexpr int32_t FILTER_MAX_PLAYERS = 101;

// These write the live settings: the caller, on the user-interface thread,
// holds SettingsLock() exclusively while it calls them on GameTable or for
// the program-wide values.

// A per-game item of `game`: a switch takes the new state, a mask item
// (types 24, 25) sets or clears its value's bits. Types 0 and 32 change
// nothing and keep the state; unknown types give state 0.
int32_t ToggleGameFilter(GAME_INFO& game, const FILTER_ITEM_STATE& item);

// A program-wide item. Response-time items (type 28) form a group: every
// type-28 item of `treeItems` is unticked first, then the clicked one is
// ticked with Ping := its value, or, when it was ticked, left unticked with
// Ping := 0. Types 100 and 101 set the minimum or maximum player count and
// turn it on or off with the tick. Types 1..128 of the per-game switches
// only toggle. Types 0 and 32 keep the state; unknown types give state 0.
int32_t ToggleGlobalFilter(const FILTER_ITEM_STATE& item, std::span<FILTER_ITEM_STATE> treeItems = {});
