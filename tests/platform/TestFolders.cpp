#include "platform/Folders.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(Folders, OverridesWinAndKeepTheSlashConventions)
{
    Sandbox sandbox;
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
    sandbox.SetEnv("XDG_DATA_DIRS", "/usr/share:/opt/share");
    EXPECT_EQ(LocateUserDataFolder(), "/data/home/VLTR/");
    EXPECT_EQ(LocateCommonDataFolder(), "/usr/share/VLTR/");

    sandbox.SetEnv("XDG_DATA_HOME", "relative/path"); // not absolute: ignored
    EXPECT_EQ(LocateUserDataFolder(), "/home/player/.local/share/VLTR/");

    // The real executable's folder, without a trailing slash.
    std::string exe = LocateExecutableFolder();
    ASSERT_FALSE(exe.empty());
    EXPECT_NE(exe.back(), '/');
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
    EXPECT_FALSE(CreateFolderWithParents(sandbox.Path("file/sub/")));
}
