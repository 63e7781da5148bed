#pragma once
// Every kind of file the program rewrites in place (config.xml, each game's
// server list, passwords.dat, treeviewcfg.xml), saved from a generation number
// and read back through the program's own readers. A file read back must be
// one whole generation: a torn or half-written file shows as a fault.
#include <map>
#include <string>

// Sets the settings, every game's servers and passwords and the filter tree
// from `generation`, and saves all four kinds through the program's savers.
void SaveGeneration(int generation);

struct SavedGenerations {
    std::map<std::string, int> files; // file name -> generation it holds; absent: no file yet
    std::string fault;                // empty when every present file is one whole generation
};

// Loads each file of the user data folder as the program does at start.
SavedGenerations ReadSavedGenerations();
