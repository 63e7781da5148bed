#include "platform/AtomicFile.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

TEST(AtomicFile, ReplacesContentAndKeepsMode)
{
    Sandbox sandbox;
    std::string path = sandbox.Path("config.xml");
    WriteWholeFile(path, "old content that is longer");
    ::chmod(path.c_str(), 0640);

    ASSERT_TRUE(WriteFileAtomically(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(ReadWholeFile(path), std::string("new\0bytes", 9));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    for (auto& entry : std::filesystem::directory_iterator(sandbox.Root()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST(AtomicFile, FailureLeavesTheOldFileWhole)
{
    Sandbox sandbox;
    // A folder in the way of the rename: the write must fail and keep nothing behind.
    std::string blocked = sandbox.Path("blocked");
    std::filesystem::create_directories(blocked + "/inside");
    EXPECT_FALSE(WriteFileAtomically(blocked, "data"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));

    // A missing folder: nothing can be written.
    EXPECT_FALSE(WriteFileAtomically(sandbox.Path("no/such/folder/file"), "data"));

    for (auto& entry : std::filesystem::directory_iterator(sandbox.Root()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << entry.path();
}
