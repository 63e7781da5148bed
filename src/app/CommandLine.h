#pragma once
// The two forms of the program's command line: a tray start ("/tasktray")
// and a game link such as "et://192.0.2.10:27960/".
#include "core/ServerInfo.h"

#include <string>
#include <vector>

// "--help" (or "-h") and "--version" as the only argument: the text to print
// and end with, before any window or folder is touched. Empty for any other
// command line.
std::string InformationRequestText(const std::vector<std::string>& args);

// True when the text from the first '/' to the end is exactly "/tasktray".
bool IsTrayStart(const std::string& commandLine);

// A game link: the record to join (address, port, nIndex 999999; port 0 when
// the link has none) and the scheme before the first ':'. Null when the
// command line holds no '/' or no ':' (start-up goes on normally then).
struct JoinLink {
    SERVER_INFO record;
    std::string scheme;
};
bool ParseJoinLink(const std::string& commandLine, JoinLink& link);

// The games whose protocol name equals the scheme exactly, each with the
// record it joins (game index set, the game's default port when none given).
std::vector<std::pair<int, SERVER_INFO>> GamesForLink(const JoinLink& link);
