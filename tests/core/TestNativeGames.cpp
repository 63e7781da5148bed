// Native Linux builds found installed: commands on a private $PATH and the
// applications a fake `flatpak` lists; the Wine registry keeps its precedence.
#include "core/GameTable.h"
#include "core/NativeGames.h"
#include "platform/Folders.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

namespace {

// Every test gets its own Sandbox and a PATH that starts with the folder AddCommand fills. Fakes
// there win over system programs of the same name, while /bin and /usr/bin stay reachable for what
// the scripts call, such as sleep.
class NativeGames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateFolderWithParents(Bin()));
        box.SetEnv("PATH", Bin() + ":/bin:/usr/bin");
    }

    std::string Bin() const { return box.Path("fake bin"); }
    // Writes a shell script and makes it executable. An empty body exits with 0.
    // BrokenFlatpakFindsNothing calls this repeatedly for one name and relies on the newer script
    // replacing the older.
    void AddCommand(const std::string& name, const std::string& body = "")
    {
        const std::string path = Bin() + "/" + name;
        WriteWholeFile(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }
    void AddFlatpak(const std::string& body) { AddCommand("flatpak", body); }

    Sandbox box;
};

} // namespace

TEST_F(NativeGames, CommandsOnPathComeBeforeFlatpaksAndActivateTheirGames)
{
    // Both Quake 3 commands exist, and the table below expects ioquake3, so the order of creation
    // must not decide.
    AddCommand("quake3");
    AddCommand("ioquake3");
    AddCommand("iowolfmp");
    ASSERT_TRUE(CreateFolderWithParents(Bin() + "/etl")); // a folder, not a command
    // The fake answers only this exact argument list and otherwise exits with 1. It also lists
    // ioquake3, which must lose to the command on PATH.
    AddFlatpak("[ \"$*\" = 'list --app --columns=application' ] || exit 1\n"
               "printf 'org.example.Other\\ncom.etlegacy.ETLegacy\\norg.ioquake3.ioquake3\\n'\n");
    InitGameTable();

    struct Case {
        int game;
        std::string path;
        std::string foundAt;
    };
    const Case cases[] = {
        {GAME_Q3, Bin() + "/ioquake3", "on PATH: " + Bin() + "/ioquake3"},
        {GAME_RTCW, Bin() + "/iowolfmp", "on PATH: " + Bin() + "/iowolfmp"},
        {GAME_ET, "flatpak run com.etlegacy.ETLegacy", "Flatpak application com.etlegacy.ETLegacy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameTable[c.game].Path, c.path) << "game " << c.game;
        EXPECT_TRUE(GameTable[c.game].Active) << "game " << c.game;
        EXPECT_EQ(GameFoundAt(c.game), c.foundAt) << "game " << c.game;
    }
    for (int game : {GAME_ETQW, GAME_Q4, GAME_WARSOW, GAME_COD4}) {
        EXPECT_FALSE(GameTable[game].Active) << "game " << game;
        EXPECT_EQ(GameFoundAt(game), "") << "game " << game;
    }
    // A game that was not found keeps its Windows program name as Path, so Path alone does not
    // tell whether it is installed.
    EXPECT_STREQ(GameTable[GAME_Q4].Path, "Quake4.exe");
}

TEST_F(NativeGames, WineRegistryGameIsNotReplaced)
{
    // Four backslashes here are two in the file, which the registry format reads as one.
    WriteWholeFile(box.WinePrefix() + "/system.reg",
                   "WINE REGISTRY Version 2\n\n[Software\\\\Id\\\\ET - QUAKE Wars] 1\n"
                   "\"EXEString\"=\"C:\\\\Games\\\\ETQW\\\\etqw.exe\"\n");
    AddCommand("etqw");
    InitGameTable();
    EXPECT_STREQ(GameTable[GAME_ETQW].Path, "C:\\Games\\ETQW\\etqw.exe");
    EXPECT_EQ(GameFoundAt(GAME_ETQW), "Wine registry");
}

// A flatpak that fails, prints nothing useful or hangs finds nothing, and a
// hanging one holds the start up only for its time limit.
TEST_F(NativeGames, BrokenFlatpakFindsNothing)
{
    // The sleep of 30 seconds is longer than the 20 allowed below, so waiting for the script to
    // end would fail the test.
    const char* bodies[] = {"exit 1\n", "printf '\\n  \\n'\n", "sleep 30\n"};
    for (const char* body : bodies) {
        AddFlatpak(body);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(InstalledFlatpakApps().empty()) << body;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << body;
    }
    // No flatpak at all.
    box.SetEnv("PATH", Bin() + "-missing");
    EXPECT_TRUE(InstalledFlatpakApps().empty());
    // The application list is passed in, so the answer does not need a flatpak program on PATH.
    EXPECT_EQ(FindNativeGame(GAME_Q3, {"org.ioquake3.ioquake3"}).path, "flatpak run org.ioquake3.ioquake3");
}
