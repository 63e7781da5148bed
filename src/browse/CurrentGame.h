#pragma once
// Switching the current game (g_currentGame), with no widget involved: the
// filter tree's SelectGame calls it and only adds the highlight of the game's
// node. Runs on the user-interface thread; other threads see the switch
// through the atomic g_currentGame and their settings snapshots.

// Makes `game` current and remembers it as the last viewed game
// (LastGameView). A change of game empties the previous game's visible list;
// re-selecting the current game leaves its list alone. False, with nothing
// changed, for a game outside 0..8.
bool SwitchCurrentGame(int game);

// The current game, or the first when none is set: for commands that always
// act on some game's collection.
int CurrentGameOrFirst();
