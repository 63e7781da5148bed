// The desktop's entries start the program that runs, wherever the program
// folder has been pointed for its files.
#include "support/Sandbox.h"

#include "app/DesktopSync.h"
#include "core/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(DesktopSync, EntriesNameTheRunningExecutableNotTheOverriddenFolder)
{
    Sandbox sandbox; // points VALTORIN_EXE_DIR into itself
    InitFolders();   // the program folder as start-up finds it: the overridden one
    const std::string running = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    SyncDesktopIntegration(true);
    const std::string autostart = ReadWholeFile(sandbox.Path("home/.config/autostart/Valtorin.desktop"));
    EXPECT_NE(autostart.find("Exec=\"" + running + "/Valtorin\" /tasktray"), std::string::npos) << autostart;
    EXPECT_EQ(autostart.find(sandbox.ExeDir()), std::string::npos) << autostart;
}
