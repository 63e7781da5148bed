#pragma once
// Starting a game: its command line for a server, and the start itself.
//
// A Path ending in ".exe" (any case) is a Windows program and runs through
// the WineCommand setting: `<wine words> <Path> <params>`. A Windows path
// (drive letter, or a leading backslash for drive C) is looked up inside the
// Wine prefix ($WINEPREFIX, default ~/.wine: dosdevices/<drive>/...) to find
// its folder, which becomes the working directory.
#include "core/GameTable.h"
#include "core/ServerInfo.h"

#include <string>
#include <string_view>
#include <vector>

// Words of a command text: split at blanks and tabs; double quotes group
// words and are removed; nothing else is interpreted.
std::vector<std::string> SplitCommandWords(std::string_view text);

// "+connect", "<szAddress>:<nPort>", "+password", the private password (an
// empty word when there is none), then the game's Cmd split into words.
std::vector<std::string> BuildJoinArguments(const SERVER_INFO& server, const GAME_INFO& game);

// True when `path` ends in ".exe", case ignored.
bool IsWindowsProgram(std::string_view path);

// The Unix path of a program path: a Windows path mapped into the Wine prefix
// (folders matched without regard to case where the exact name is missing);
// any other path as it is.
std::string HostPathOf(const std::string& path);

// The words that start `path`: the WineCommand words and the path for a
// Windows program (plain "wine" when the setting is empty), else the path.
std::vector<std::string> ProgramCommand(const std::string& path);

// Starts the game's executable with `params`. An empty Path or a program that
// cannot be started shows an "Error!" box and returns false. Logs the path.
bool LaunchGame(const GAME_INFO& game, const std::vector<std::string>& params);
