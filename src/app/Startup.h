#pragma once
// The first steps of start-up, shared by the program and valtorin-query.
#include <string>

// The command-line text without the program name: the arguments joined by blanks.
std::string CommandLineText(int argc, char** argv);

// Resolves and creates the folders, points the log at the user data folder,
// deletes the previous run's "Log.htm" and writes the start-up lines.
void StartFoldersAndLog(const std::string& commandLine);
