#pragma once
// What the views do with a parsed reply, for the reply targets: the player and
// rule rows with every header sort, every server list cell, the colour-code
// removal of each name and the sort keys of the record's texts.
#include "core/ServerInfo.h"

// Runs the views over `record` and its lists (left attached to nothing; the
// caller releases them) and checks the orders the sorts rely on.
void ShowInViews(const SERVER_INFO& record, const PLAYER_INFO* players, const SERVER_RULES* rules);

// A record of `game` as a scan readies it, before a reply is applied.
SERVER_INFO ReadiedRecord(int game);
