#pragma once
// The first steps of start-up, shared by the program and valtorin-query.
#include <string>

// The command-line text without the program name: the arguments joined by blanks.
std::string CommandLineText(int argc, char** argv);

// Resolves and creates the folders and points the log at the user data folder.
void StartFolders();

// Writes the start-up lines, into a fresh "Log.htm" when `fresh` (the copy
// that goes on running), else after the lines already there (a refused second
// copy or a game link must not wipe the running copy's log).
void StartLog(const std::string& commandLine, bool fresh);
