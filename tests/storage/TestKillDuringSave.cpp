// Saves cut short by SIGKILL: a child saves config.xml, every server list,
// passwords.dat and the filter tree in a loop and is killed at random moments;
// after each kill every file must be one whole generation, never older than
// before, and must load. What the kill leaves behind the next start removes.
#include "app/LeftoverSaves.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "storage/savecycle/SaveCycle.h"
#include "support/Sandbox.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

pid_t StartSaver(int firstGeneration)
{
    std::string program = VLTR_BUILD_BIN_DIR "/vltr-save-cycle";
    std::string first = std::to_string(firstGeneration);
    char* argv[] = {program.data(), const_cast<char*>("save"), first.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

void Kill(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

std::vector<std::string> UserFolderNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(g_szUserDataFolder))
        names.push_back(entry.path().filename().string());
    return names;
}

bool IsTempName(const std::string& name) { return name.find(".tmp") != std::string::npos; }

} // namespace

TEST(KillDuringSave, EveryFileIsOneWholeGenerationAfterEachKill)
{
    Sandbox sandbox;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    // A first run saves one whole generation: it also tells how long one takes
    // here, so the kills below land inside the saves on a slow disk and a fast one.
    auto started = std::chrono::steady_clock::now();
    pid_t first = StartSaver(1);
    ASSERT_GT(first, 0);
    while (!FileExists(UserDataPath("treeviewcfg.xml"))) {
        int status = 0;
        ASSERT_NE(first, ::waitpid(first, &status, WNOHANG)) << "the saver ended by itself";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto generationTime = std::chrono::steady_clock::now() - started;
    Kill(first);

    std::map<std::string, int> before;
    int killsWithLeftovers = 0;
    for (int kill = 0; kill <= 6; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        if (kill > 0) {
            int next = 1;
            for (const auto& [file, generation] : before)
                next = std::max(next, generation + 1);
            pid_t saver = StartSaver(next);
            ASSERT_GT(saver, 0);
            std::uniform_int_distribution<long> moment(0, 3 * std::chrono::duration_cast<std::chrono::microseconds>(generationTime).count());
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            Kill(saver);
        }
        auto leftovers = UserFolderNames();
        killsWithLeftovers += std::any_of(leftovers.begin(), leftovers.end(), IsTempName);

        RemoveLeftoverSaves();
        for (const std::string& name : UserFolderNames())
            EXPECT_FALSE(IsTempName(name)) << name;

        SavedGenerations saved = ReadSavedGenerations();
        ASSERT_EQ("", saved.fault);
        for (const auto& [file, generation] : before) {
            ASSERT_TRUE(saved.files.count(file)) << file << " was lost";
            EXPECT_GE(saved.files[file], generation) << file << " went back";
        }
        before = saved.files;
    }
    // config.xml, nine lists, nine games' passwords, the tree.
    EXPECT_EQ(20u, before.size());
    std::printf("kills that left an unfinished save: %d of 6\n", killsWithLeftovers);
}

TEST(KillDuringSave, StartRemovesOnlyOurUnfinishedSaves)
{
    Sandbox sandbox;
    InitGameTable(); // the server-list names come from the game table, filled at start
    struct Case {
        const char* name;
        bool removed;
    } cases[] = {
        {"config.xml.tmpAb12Cd", true},
        {"et.servers.tmpZZ99zz", true},
        {"q3.servers.tmp000000", true},
        {"passwords.dat.tmpqWeRtY", true},
        {"treeviewcfg.xml.tmpa1B2c3", true},
        {"buddies.dat.tmpXyZ123", true},
        {"etqwservers.txt.tmpq1W2e3", true},
        {"update.xml.tmp9z8Y7x", true},
        {"config.xml", false},
        {"config.xml.tmpAb12C", false},     // five letters: not mkstemp's
        {"config.xml.tmpAb12Cde", false},   // seven
        {"config.xml.tmp-b12Cd", false},
        {"config.xml.tmpAb12Cd.bak", false},
        {"notes.txt.tmpAb12Cd", false},     // not a file of ours
        {"xconfig.xml.tmpAb12Cd", false},
        {"Log.htm.tmpAb12Cd", false},
        {"et.servers_backup", false},
    };
    for (const Case& c : cases)
        WriteWholeFile(UserDataPath(c.name), "x");
    // Only plain files: a folder or a link with our temporary name stays.
    std::filesystem::create_directory(UserDataPath("config.xml.tmpFolder"));
    std::filesystem::create_symlink(sandbox.Path("elsewhere"), UserDataPath("passwords.dat.tmpLinkXx"));

    RemoveLeftoverSaves();

    for (const Case& c : cases)
        EXPECT_EQ(!c.removed, FileExists(UserDataPath(c.name))) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(UserDataPath("config.xml.tmpFolder")));
    EXPECT_TRUE(std::filesystem::is_symlink(UserDataPath("passwords.dat.tmpLinkXx")));
}

TEST(KillDuringSave, StartRemovesUnfinishedSavesBesideALinkedFilesTarget)
{
    Sandbox sandbox;
    InitGameTable();
    // config.xml kept in a dotfiles folder through a link: its saves write
    // their temporary file there, under the target's name.
    const std::string dotfiles = sandbox.Path("dotfiles");
    std::filesystem::create_directory(dotfiles);
    WriteWholeFile(dotfiles + "/valtorin.xml", "x");
    std::filesystem::create_symlink(dotfiles + "/valtorin.xml", UserDataPath("config.xml"));
    WriteWholeFile(dotfiles + "/valtorin.xml.tmpAb12Cd", "x");
    WriteWholeFile(dotfiles + "/config.xml.tmpAb12Cd", "x"); // not the target's name
    WriteWholeFile(dotfiles + "/notes.txt.tmpAb12Cd", "x");

    RemoveLeftoverSaves();

    EXPECT_FALSE(FileExists(dotfiles + "/valtorin.xml.tmpAb12Cd"));
    EXPECT_TRUE(FileExists(dotfiles + "/valtorin.xml"));
    EXPECT_TRUE(FileExists(dotfiles + "/config.xml.tmpAb12Cd"));
    EXPECT_TRUE(FileExists(dotfiles + "/notes.txt.tmpAb12Cd"));
    EXPECT_TRUE(std::filesystem::is_symlink(UserDataPath("config.xml")));
}
