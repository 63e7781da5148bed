// vltr-save-cycle: the child of the kill tests.
//   vltr-save-cycle save <first generation>  saves every kind of file, one
//       generation after another, until it is killed;
//   vltr-save-cycle check  does what the next start does (removes unfinished
//       saves), then prints "<file> <generation>" for every file it loads, and
//       exits 1 with the fault when a file is not one whole generation.
// The folders come from the environment (VALTORIN_USER_DIR and the others).
#include "storage/savecycle/SaveCycle.h"

#include "app/LeftoverSaves.h"
#include "app/Startup.h"
#include "storage/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    StartFolders();
    LoadSettings(); // the game table (list file names) as the program starts with it
    if (argc == 3 && std::strcmp(argv[1], "save") == 0) {
        for (int generation = std::atoi(argv[2]);; ++generation)
            SaveGeneration(generation);
    }
    if (argc == 2 && std::strcmp(argv[1], "check") == 0) {
        RemoveLeftoverSaves();
        SavedGenerations saved = ReadSavedGenerations();
        for (const auto& [file, generation] : saved.files)
            std::printf("%s %d\n", file.c_str(), generation);
        if (!saved.fault.empty()) {
            std::fprintf(stderr, "vltr-save-cycle: %s\n", saved.fault.c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: vltr-save-cycle save <first generation> | check\n");
    return 2;
}
