#pragma once
// What the views do with a parsed reply, for the reply targets: the player and
// rule rows with one header sort, every server list cell, the colour-code
// removal of each name and the sort keys of the record's texts.
#include "core/ServerInfo.h"

#include <cstddef>
#include <cstdint>

// Runs the views over `record` and its lists (left attached to nothing; the
// caller releases them) and checks the orders the sorts rely on. The player
// rows are sorted once, by the column and in the direction `sortPick` picks
// (any number; the caller derives it from the input): every column and both
// directions are reached across inputs at the cost of one sort per input.
void ShowInViews(const SERVER_INFO& record, const PLAYER_INFO* players, const SERVER_RULES* rules,
                 size_t sortPick);

// A sortPick for ShowInViews from the whole input, so that every byte's
// mutation may move an input to another column.
size_t SortPickOf(const uint8_t* data, size_t size);

// A record of `game` as a scan readies it, before a reply is applied.
SERVER_INFO ReadiedRecord(int game);
