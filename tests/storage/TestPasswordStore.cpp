/*
 * Tests the password store in its file form: what goes in through UpdateGamePasswords must come
 * back unchanged through ReadGamePasswords, keyed by game, address and port. Updates are merged
 * into what is stored, and an update with both passwords empty removes its entry. Some tests also
 * reach past these two calls to the file itself: they check its mode, damage its lines, put
 * something odd in its place or make it a link. The fixture selects the file backend before each
 * test body, and everything else depends on that choice.
 */
#include "storage/PasswordStore.h"

#include "core/GameTable.h"
#include "core/Paths.h"
#include "support/OddFiles.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PasswordStore : public ::testing::Test {
protected:
    void SetUp() override { sandbox.SetEnv("VALTORIN_PASSWORD_STORE", "file"); }

    std::string StorePath() const { return UserDataPath("passwords.dat"); }

    mode_t StoreMode() const
    {
        struct stat st {};
        // EXPECT_EQ is used because the ASSERT macros cannot stand in a function that returns a
        // value. If stat fails, st is still zeroed and the result is 0. The mask 07777 drops the
        // file type bits, so a regular file's 0100600 becomes 0600.
        EXPECT_EQ(::stat(StorePath().c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    Sandbox sandbox;
};

TEST_F(PasswordStore, TestsUseTheFile)
{
    EXPECT_EQ(ActivePasswordBackend(), PasswordBackend::File);
}

TEST_F(PasswordStore, KeepsEntriesPerGameAddressAndPort)
{
    // Bytes that would break a line- or space-separated form.
    const SERVER_PASSWORDS odd{"with space\tand\nnewline", "\xE4\xF6\xFC #-"};
    // Two entries share a host and differ only in port, and two leave one password empty: a single
    // empty half must not drop the entry. Port -5 shows that the number keeps its sign.
    ASSERT_TRUE(UpdateGamePasswords(GAME_Q3, {{{"host.example", 27960}, {"rc", ""}},
                                              {{"host.example", 27961}, odd},
                                              {{"10.0.0.1", -5}, {"", "join"}}}));
    ASSERT_TRUE(UpdateGamePasswords(GAME_ET, {{{"host.example", 27960}, {"et rcon", "et join"}}}));

    GamePasswords q3, et, cod;
    ASSERT_TRUE(ReadGamePasswords(GAME_Q3, q3));
    ASSERT_TRUE(ReadGamePasswords(GAME_ET, et));
    ASSERT_TRUE(ReadGamePasswords(GAME_COD, cod));
    EXPECT_EQ(q3, (GamePasswords{{{"host.example", 27960}, {"rc", ""}},
                                 {{"host.example", 27961}, odd},
                                 {{"10.0.0.1", -5}, {"", "join"}}}));
    EXPECT_EQ(et, (GamePasswords{{{"host.example", 27960}, {"et rcon", "et join"}}}));
    EXPECT_TRUE(cod.empty());
}

TEST_F(PasswordStore, EmptyPasswordsRemoveTheEntry)
{
    ASSERT_TRUE(UpdateGamePasswords(GAME_Q4, {{{"a", 1}, {"x", "y"}}, {{"b", 2}, {"z", ""}}}));
    // Updates merge: "a" has both passwords empty and goes, "never stored" has nothing to remove
    // and is no error, and "b" is not named and stays.
    ASSERT_TRUE(UpdateGamePasswords(GAME_Q4, {{{"a", 1}, {}}, {{"never stored", 3}, {}}}));
    GamePasswords q4;
    ASSERT_TRUE(ReadGamePasswords(GAME_Q4, q4));
    EXPECT_EQ(q4, (GamePasswords{{{"b", 2}, {"z", ""}}}));

    ASSERT_TRUE(UpdateGamePasswords(GAME_Q4, {{{"b", 2}, {}}}));
    q4.clear();
    ASSERT_TRUE(ReadGamePasswords(GAME_Q4, q4));
    EXPECT_TRUE(q4.empty());
}

TEST_F(PasswordStore, FileIsReadableByTheUserAlone)
{
    // With no umask bits set, the system takes nothing away from the mode the store asks for, so
    // 0600 must come from the store itself.
    mode_t oldMask = ::umask(0);
    ASSERT_TRUE(UpdateGamePasswords(GAME_ET, {{{"a", 1}, {"x", ""}}}));
    ::umask(oldMask);
    EXPECT_EQ(StoreMode(), 0600u);

    // A copy someone widened is narrowed again by the next write.
    ::chmod(StorePath().c_str(), 0644);
    ASSERT_TRUE(UpdateGamePasswords(GAME_ET, {{{"b", 2}, {"y", ""}}}));
    EXPECT_EQ(StoreMode(), 0600u);
}

TEST_F(PasswordStore, NothingToChangeCreatesNoFile)
{
    ASSERT_TRUE(UpdateGamePasswords(GAME_ET, {{{"a", 1}, {}}}));
    EXPECT_FALSE(FileExists(StorePath()));
    GamePasswords none;
    EXPECT_TRUE(ReadGamePasswords(GAME_ET, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(PasswordStore, ADamagedFileGivesUpOnlyItsDamagedLines)
{
    ASSERT_TRUE(UpdateGamePasswords(GAME_ET, {{{"good", 1}, {"r", "j"}}, {{"kept", 2}, {"", "k"}}}));
    std::string good = ReadWholeFile(StorePath());
    // The length 12 is given because the text starts with a zero byte, which would otherwise end
    // it at once. The good lines come after the damaged ones, so reading has to go on past each of
    // those.
    std::string damaged = std::string("\0\x01\xff garbage\n", 12) +
                          "0 3 7a7a 72\n"              // too few fields
                          "0 3 7a7a 72 - extra\n"      // too many fields
                          "0 3 7g7a 72 -\n"            // not hex
                          "0 3 7a7 72 -\n"             // odd length
                          "0 3 7a00 72 -\n"            // a zero byte inside a text
                          "99 3 7a7a 72 -\n"           // no such game
                          "0 3x 7a7a 72 -\n"           // bad port
                          "0 99999999999 7a7a 72 -\n"  // port out of range
                          "0 3 - 72 -\n"               // no address
                          "0 3 7a7a - -\n" +           // nothing stored
                          good + "0 4 7a7a 72";        // cut off mid-line
    WriteWholeFile(StorePath(), damaged);

    GamePasswords et;
    EXPECT_TRUE(ReadGamePasswords(GAME_ET, et));
    EXPECT_EQ(et, (GamePasswords{{{"good", 1}, {"r", "j"}}, {{"kept", 2}, {"", "k"}}}));

    // The next write keeps what could be read.
    ASSERT_TRUE(UpdateGamePasswords(GAME_ET, {{{"new", 5}, {"n", ""}}}));
    et.clear();
    ASSERT_TRUE(ReadGamePasswords(GAME_ET, et));
    EXPECT_EQ(et.size(), 3u);
    // operator[] adds an empty entry for a missing key, so the size is checked before this lookup.
    EXPECT_EQ(et[PasswordKey("good", 1)], (SERVER_PASSWORDS{"r", "j"}));
}

TEST_F(PasswordStore, OddFilesInPlaceOfTheStoreAreRefusedAndKept)
{
    for (OddFile kind : kOddFiles) {
        SCOPED_TRACE(OddFileName(kind));
        ASSERT_TRUE(PlaceOddFile(StorePath(), kind));
        GamePasswords read;
        {
            // Opening a fifo for reading normally waits for a writer, so both calls run inside a
            // bounded scope.
            BoundedStep bounded;
            EXPECT_FALSE(ReadGamePasswords(GAME_Q3, read));
            // Rewriting would throw away whatever the user keeps there.
            EXPECT_FALSE(UpdateGamePasswords(GAME_Q3, {{{"host", 1}, {"rc", ""}}}));
        }
        EXPECT_TRUE(read.empty());
        // symlink_status looks at the link and not at what it points to, so a link replaced by a
        // plain file would show.
        const auto status = std::filesystem::symlink_status(StorePath());
        EXPECT_EQ(status.type(), kind == OddFile::Fifo          ? std::filesystem::file_type::fifo
                                 : kind == OddFile::DevZeroLink ? std::filesystem::file_type::symlink
                                                                : std::filesystem::file_type::regular);
        const std::string log = ReadWholeFile(UserDataPath("Log.htm"));
        EXPECT_NE(log.find("The server password store " + StorePath() + " " + OddFileProblem(kind)),
                  std::string::npos);
    }
}

TEST_F(PasswordStore, SavingThroughALinkKeepsTheLinkAndTheFileOwnerOnly)
{
    std::filesystem::create_directories(sandbox.Path("dotfiles"));
    const std::string target = sandbox.Path("dotfiles/passwords.dat");
    // An empty file counts as a store without entries, so the update goes ahead. Its 0644 mode is
    // what the save has to narrow, on the target behind the link.
    WriteWholeFile(target, "");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(target.c_str(), StorePath().c_str()), 0);

    ASSERT_TRUE(UpdateGamePasswords(GAME_Q3, {{{"host", 1}, {"rc", "join"}}}));

    EXPECT_TRUE(std::filesystem::is_symlink(StorePath()));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    GamePasswords read;
    ASSERT_TRUE(ReadGamePasswords(GAME_Q3, read));
    EXPECT_EQ(read.at({"host", 1}), (SERVER_PASSWORDS{"rc", "join"}));
}

} // namespace
