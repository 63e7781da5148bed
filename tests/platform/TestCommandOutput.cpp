// Helper commands run for their output with a time limit, and installed
// commands found on $PATH.
#include "platform/CommandOutput.h"
#include "platform/Folders.h"
#include "platform/Spawn.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

void WriteScript(const std::string& path, const std::string& body, mode_t mode = 0755)
{
    WriteWholeFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), mode);
}

} // namespace

TEST(CommandOutput, GivesStandardOutputOfACommandThatSucceeds)
{
    Sandbox box;
    WriteScript(box.Path("lister"), "echo one; echo two >&2; echo three\n");
    WriteScript(box.Path("failing"), "echo partial; exit 3\n");
    EXPECT_EQ(RunForOutput({box.Path("lister")}, 5s), std::optional<std::string>("one\nthree\n"));
    EXPECT_EQ(RunForOutput({box.Path("failing")}, 5s), std::nullopt);
    EXPECT_EQ(RunForOutput({box.Path("no-such-command")}, 5s), std::nullopt);
    EXPECT_EQ(RunForOutput({}, 5s), std::nullopt);
}

// A helper that hangs, even one that leaves a child holding its output open,
// is ended at the limit.
TEST(CommandOutput, HangingCommandIsKilledAtTheLimit)
{
    Sandbox box;
    WriteScript(box.Path("hangs"), "echo started\nsleep 30 &\nsleep 30\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunForOutput({box.Path("hangs")}, 300ms), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(InstalledCommand, OnlyExecutableFilesInAbsolutePathFolders)
{
    Sandbox box;
    ASSERT_TRUE(CreateFolderWithParents(box.Path("rel/ioquake3")));   // a folder of that name
    ASSERT_TRUE(CreateFolderWithParents(box.Path("plain")));
    ASSERT_TRUE(CreateFolderWithParents(box.Path("Spiele für alle")));
    WriteScript(box.Path("plain/ioquake3"), "", 0644);                 // not executable
    WriteScript(box.Path("Spiele für alle/ioquake3"), "");
    const std::string before = std::filesystem::current_path();
    ASSERT_EQ(::chdir(box.Root().c_str()), 0);
    WriteScript(box.Path("ioquake3"), ""); // in the current folder, named by the empty part

    box.SetEnv("PATH", "::rel:" + box.Path("rel") + ":" + box.Path("plain") + ":" +
                           box.Path("Spiele für alle") + ":/nonexistent");
    EXPECT_EQ(FindInstalledCommand("ioquake3"), box.Path("Spiele für alle/ioquake3"));
    EXPECT_EQ(FindInstalledCommand("etl"), "");
    EXPECT_EQ(FindInstalledCommand("Spiele für alle/ioquake3"), "") << "a name, never a path";
    EXPECT_EQ(FindInstalledCommand(""), "");
    // The search a program start makes still honours the current folder.
    EXPECT_EQ(FindExecutable("ioquake3"), "./ioquake3");
    EXPECT_EQ(::chdir(before.c_str()), 0);
}
