#pragma once
// The sound of a buddy notice.
#include <string>

// Where the sound file `wavFile` is: as given when it is a path to a
// readable file, else the file of that name in the user data folder, then in
// the program's folder. Empty when none can be read.
std::string FindBuddySound(const std::string& wavFile);

// Plays `wavFile` (see FindBuddySound) through the desktop's sound player,
// without waiting for it. Nothing happens when the file cannot be read or no
// player is installed. True when a player was started.
bool PlayBuddySound(const std::string& wavFile);
