/*
 * Checks WriteFileAtomically by its effects on disk: the bytes and mode of the file, the state of
 * symlinks on the way to it, and the names left in the folder. Each case works in a Sandbox of its
 * own, so a leftover temporary file shows up as an extra directory entry. Refusals can also be
 * seen in g_notes, which RecordNote fills while it is installed through SetFileNoteSink.
 */
#include "platform/AtomicFile.h"
#include "platform/FileNotes.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include <sys/stat.h>

TEST(AtomicFile, ReplacesContentAndKeepsMode)
{
    Sandbox sandbox;
    std::string path = sandbox.Path("config.xml");
    // These 26 bytes outlast the 9 new ones, so a write that only overwrote the start would leave
    // a visible tail.
    WriteWholeFile(path, "old content that is longer");
    ::chmod(path.c_str(), 0640);

    // The explicit length keeps the embedded NUL: 3 letters, the NUL and 5 letters make 9. Built
    // from the literal alone, the string would end after "new".
    ASSERT_TRUE(WriteFileAtomically(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(ReadWholeFile(path), std::string("new\0bytes", 9));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions set by the chmod above.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    for (auto& entry : std::filesystem::directory_iterator(sandbox.Root()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST(AtomicFile, FailureLeavesTheOldFileWhole)
{
    Sandbox sandbox;
    // A folder in the way of the rename: the write must fail and keep nothing behind.
    std::string blocked = sandbox.Path("blocked");
    // A regular file cannot be renamed over a folder. The inner folder is there to show that the
    // contents survive the failed attempt as well.
    std::filesystem::create_directories(blocked + "/inside");
    EXPECT_FALSE(WriteFileAtomically(blocked, "data"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));

    // A missing folder: nothing can be written.
    EXPECT_FALSE(WriteFileAtomically(sandbox.Path("no/such/folder/file"), "data"));

    // This looks at the top level of the sandbox only, which is the folder that holds "blocked".
    for (auto& entry : std::filesystem::directory_iterator(sandbox.Root()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << entry.path();
}

namespace {

// At file scope because RecordNote is a plain function with no object to keep its text in.
std::vector<std::string> g_notes;

void RecordNote(const std::string& text)
{
    g_notes.push_back(text);
}

// Names in `folder`, so a test can see that no temporary file stayed behind.
std::set<std::string> NamesIn(const std::string& folder)
{
    // A sorted set makes the comparisons independent of the unspecified order in which
    // directory_iterator reports entries.
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST(AtomicFile, ASymlinkStaysALinkAndItsTargetIsReplaced)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name in "home" -> link text
        std::string target;                                     // relative to the sandbox
        bool targetExists;
    };
    const Case cases[] = {
        {"relative link", {{"config.xml", "../dotfiles/config.xml"}}, "dotfiles/config.xml", true},
        {"absolute link", {{"config.xml", "@/dotfiles/config.xml"}}, "dotfiles/config.xml", true},
        {"link to a link", {{"config.xml", "hop"}, {"hop", "../dotfiles/config.xml"}}, "dotfiles/config.xml", true},
        {"dangling link into an existing folder", {{"config.xml", "../dotfiles/new.xml"}}, "dotfiles/new.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh sandbox for each case keeps files of one case out of the folder listings of the
        // next.
        Sandbox sandbox;
        std::filesystem::create_directories(sandbox.Path("home"));
        std::filesystem::create_directories(sandbox.Path("dotfiles"));
        const std::string target = sandbox.Path(c.target);
        if (c.targetExists) {
            WriteWholeFile(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        }
        for (const auto& [name, text] : c.links) {
            // The sandbox root differs per case, so the table writes it as "@":
            // "@/dotfiles/config.xml" becomes the root plus "/dotfiles/config.xml". Other texts
            // are stored as they are and resolve from the folder that holds the link.
            const std::string linkText = text[0] == '@' ? sandbox.Root() + text.substr(1) : text;
            ASSERT_EQ(::symlink(linkText.c_str(), sandbox.Path("home/" + name).c_str()), 0);
        }
        const std::string path = sandbox.Path("home/config.xml");

        ASSERT_TRUE(WriteFileAtomically(path, "new bytes"));

        // Renaming onto the link instead of its target would turn config.xml into a regular file.
        // Reading through the path would still give the new bytes, so the link itself has to be
        // checked.
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_EQ(ReadWholeFile(target), "new bytes");
        struct stat st {};
        // lstat does not follow links, so a target that had become a link would fail the regular
        // file check.
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // The dangling case creates its target, so there is no earlier mode to keep and 0644 is
        // expected.
        EXPECT_EQ(st.st_mode & 0777, c.targetExists ? 0640u : 0644u);
        EXPECT_EQ(NamesIn(sandbox.Path("dotfiles")),
                  (std::set<std::string>{std::filesystem::path(target).filename().string()}));
        // One entry per link and nothing else: 2 for the link to a link (config.xml and hop), 1
        // for the others.
        EXPECT_EQ(NamesIn(sandbox.Path("home")).size(), c.links.size());
    }
}

TEST(AtomicFile, LinksThatMayNotBeFollowedFailTheSaveAndStayAsTheyAre)
{
    Sandbox sandbox;
    std::filesystem::create_directories(sandbox.Path("shared"));
    const std::string victim = sandbox.Path("victim");
    WriteWholeFile(victim, "someone's file");
    const std::string planted = sandbox.Path("shared/config.xml");
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    const std::string nowhere = sandbox.Path("shared/dangling.xml");
    ASSERT_EQ(::symlink(sandbox.Path("no/such/folder/file").c_str(), nowhere.c_str()), 0);
    // Emptied before the sink is installed, so the count at the end covers this test alone.
    g_notes.clear();
    SetFileNoteSink(&RecordNote);

    // A link to a file in a folder that does not exist: nothing to create it in.
    EXPECT_FALSE(WriteFileAtomically(nowhere, "data"));
    EXPECT_TRUE(std::filesystem::is_symlink(nowhere));
    // The missing parent folders must not be created on the way to the failure.
    EXPECT_FALSE(std::filesystem::exists(sandbox.Path("no")));

    // A link another user placed: following it would write their choice of file.
    if (::geteuid() != 0) {
        // GTEST_SKIP returns from the test, so the sink has to be removed first or RecordNote
        // would stay installed for later tests.
        SetFileNoteSink(nullptr);
        GTEST_SKIP() << "only root can give a link to another user";
    }
    // lchown changes the link itself, where chown would follow it and change the owner of the
    // target. The test runs as root from here on, so 65534 is a different user.
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(WriteFileAtomically(planted, "data"));
    SetFileNoteSink(nullptr);
    EXPECT_EQ(ReadWholeFile(victim), "someone's file");
    // read_symlink gives the stored text, which proves that the link was neither replaced nor
    // redirected.
    EXPECT_EQ(std::filesystem::read_symlink(planted).string(), victim);
    EXPECT_EQ(NamesIn(sandbox.Path("shared")), (std::set<std::string>{"config.xml", "dangling.xml"}));
    // Both refusals ran with the sink installed, yet one note is expected: the dangling link fails
    // without a note, and the link with another owner is reported.
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_EQ(g_notes[0], "Not saving " + planted + ": the link " + planted +
                              " belongs to user 65534 and is not followed");
}
