#pragma once
// The buddy matcher: called with each server's freshly parsed players, on
// whichever thread parsed them (many scan workers at once, or the GUI thread).
#include "core/ServerInfo.h"

// Tests the players, in their order, against the buddies, in list order (see
// BuddyNameIndex for what passes). At the first pair that passes, the buddy
// is recorded as seen on `server` and, the first time in this notice round
// for that buddy and server, reported as EngineEvents::BuddySeen. Only that
// one pair is looked at. Returns 1 when a buddy was found, else 0.
int MatchBuddies(PLAYER_INFO* players, SERVER_INFO* server);

// Makes MatchBuddies the players receiver of both query families, keeping
// their other receivers. Call once at start-up, before or after the list's.
void ConnectBuddyMatcher();
