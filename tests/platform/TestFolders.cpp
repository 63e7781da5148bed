/*
 * Checks how folders are derived from environment variables and from the place of the executable.
 * The expected strings pin a convention callers can build on: user and common data folders end in
 * a slash, while executable and program folders do not, except for the root "/".
 */
#include "platform/Folders.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(Folders, OverridesWinAndKeepTheSlashConventions)
{
    Sandbox sandbox;
    // The three inputs cover each slash adjustment: one is removed here, one is added to the user
    // folder, and the common folder keeps its single one.
    sandbox.SetEnv("VALTORIN_EXE_DIR", "/opt/valtorin/");
    sandbox.SetEnv("VALTORIN_USER_DIR", "/tmp/u");
    sandbox.SetEnv("VALTORIN_COMMON_DIR", "/tmp/c/");
    EXPECT_EQ(LocateExecutableFolder(), "/opt/valtorin");
    EXPECT_EQ(LocateUserDataFolder(), "/tmp/u/");
    EXPECT_EQ(LocateCommonDataFolder(), "/tmp/c/");
}

TEST(Folders, XdgDefaults)
{
    Sandbox sandbox;
    sandbox.SetEnv("VALTORIN_EXE_DIR", "");
    sandbox.SetEnv("VALTORIN_USER_DIR", "");
    sandbox.SetEnv("VALTORIN_COMMON_DIR", "");
    sandbox.SetEnv("HOME", "/home/player");

    sandbox.SetEnv("XDG_DATA_HOME", "");
    sandbox.SetEnv("XDG_DATA_DIRS", "");
    EXPECT_EQ(LocateUserDataFolder(), "/home/player/.local/share/VLTR/");
    EXPECT_EQ(LocateCommonDataFolder(), "/usr/local/share/VLTR/");

    sandbox.SetEnv("XDG_DATA_HOME", "/data/home/");
    // Of the two entries in this list, the first is the one expected in the result.
    sandbox.SetEnv("XDG_DATA_DIRS", "/usr/share:/opt/share");
    EXPECT_EQ(LocateUserDataFolder(), "/data/home/VLTR/");
    EXPECT_EQ(LocateCommonDataFolder(), "/usr/share/VLTR/");

    sandbox.SetEnv("XDG_DATA_HOME", "relative/path"); // not absolute: ignored
    EXPECT_EQ(LocateUserDataFolder(), "/home/player/.local/share/VLTR/");

    // The real executable's folder, without a trailing slash.
    std::string exe = LocateExecutableFolder();
    ASSERT_FALSE(exe.empty());
    EXPECT_NE(exe.back(), '/');
    // The folder is verified by finding the running test in it, so this depends on the binary
    // being named test_platform.
    EXPECT_EQ(::access((exe + "/test_platform").c_str(), X_OK), 0) << exe;
}

TEST(Folders, CreatesParentsAndAcceptsExistingFolder)
{
    Sandbox sandbox;
    std::string deep = sandbox.Path("a/b/c/VLTR/");
    EXPECT_TRUE(CreateFolderWithParents(deep));
    EXPECT_TRUE(CreateFolderWithParents(deep));
    EXPECT_TRUE(FileExists(deep));

    WriteWholeFile(sandbox.Path("file"), "x");
    // "file" is a regular file, so no folder can be created below it.
    EXPECT_FALSE(CreateFolderWithParents(sandbox.Path("file/sub/")));
}

// The data sits beside the executable in a build tree and in <prefix>/share/valtorin
// when the executable is in <prefix>/bin; the prefix may hold spaces and non-ASCII.
TEST(Folders, ProgramFolderFollowsTheLayout)
{
    Sandbox sandbox;
    const std::string installed = sandbox.Path("Spiele für alle/usr");
    ASSERT_TRUE(CreateFolderWithParents(installed + "/bin"));
    ASSERT_TRUE(CreateFolderWithParents(installed + "/share/valtorin"));
    const std::string build = sandbox.Path("build/bin");
    ASSERT_TRUE(CreateFolderWithParents(build));
    const std::string binWithoutData = sandbox.Path("other/bin");
    ASSERT_TRUE(CreateFolderWithParents(binWithoutData));

    struct Case {
        std::string exeFolder;
        bool installedLayout;
        std::string programFolder;
    };
    // Both the name "bin" and the data folder beside it are needed. "other/bin" has the name but
    // no share/valtorin next to it; "usr/share" does have share/valtorin next to it but is not
    // named "bin". Each is then its own program folder.
    const Case cases[] = {
        {installed + "/bin", true, installed + "/share/valtorin"},
        {installed + "/bin/", true, installed + "/share/valtorin"},
        {build, false, build},
        {binWithoutData, false, binWithoutData},
        {installed + "/share", false, installed + "/share"},
        {"/", false, "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInstalledLayout(c.exeFolder), c.installedLayout) << c.exeFolder;
        EXPECT_EQ(ProgramFolderFor(c.exeFolder), c.programFolder) << c.exeFolder;
    }
}
