// The password store's keyring path, against a keyring in memory that can be
// told to stay silent, to keep items locked or to refuse writes part way.
#include "storage/PasswordKeyring.h"

#include "core/GameTable.h"
#include "storage/PasswordStoreBackends.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <ostream>

// Failures show the passwords instead of the bytes of the record.
void PrintTo(const SERVER_PASSWORDS& passwords, std::ostream* out)
{
    *out << "{rcon \"" << passwords.rcon << "\", join \"" << passwords.join << "\"}";
}

namespace {

// A keyring held in a map, whose public fields are its controls: tests change them between calls
// to make it fail, and read or fill the entries directly to see or prepare what it holds.
class FakeKeyring : public PasswordKeyring {
public:
    bool Answers() override { return answers; }

    // Even when locked it hands over what it holds, so the caller gets entries together with a
    // failure. The insert leaves keys already in `out` as they are, and a game without entries
    // reads as empty.
    bool Read(int game, GamePasswords& out) override
    {
        const GamePasswords& held = entries[game];
        out.insert(held.begin(), held.end());
        return !itemsLocked;
    }

    // Changes are applied one by one and not rolled back: with one write allowed and two changes,
    // the first stays stored and the call returns false. An empty pair of passwords deletes the
    // entry.
    bool Update(int game, const GamePasswords& changes) override
    {
        for (const auto& [key, passwords] : changes) {
            if (writesAllowed == 0)
                return false;
            // The allowance runs across calls until a test sets it again, and a deletion uses it
            // up too.
            --writesAllowed;
            if (passwords.Empty())
                entries[game].erase(key);
            else
                entries[game][key] = passwords;
        }
        return true;
    }

    bool answers = true;
    bool itemsLocked = false;      // Read gives what it can and reports failure
    int writesAllowed = INT_MAX;   // entries written before it refuses
    std::map<int, GamePasswords> entries;
};

class PasswordKeyringPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        sandbox.SetEnv("VALTORIN_PASSWORD_STORE", "secret");
        SetPasswordKeyringForTests(&keyring);
    }
    // The store was given a pointer to a member of this fixture, so it must let go before the
    // fixture is destroyed.
    void TearDown() override { SetPasswordKeyringForTests(nullptr); }

    // Reads the file store directly; going through ReadGamePasswords could move the entries into
    // the keyring and change what is being checked.
    static GamePasswords InFile(int game)
    {
        GamePasswords entries;
        EXPECT_TRUE(FilePasswordsRead(game, entries));
        return entries;
    }

    Sandbox sandbox;
    FakeKeyring keyring;
};

// Two entries, so that an allowance of one write fails between them. One has only an rcon password
// and the other only a join password, which would expose swapped fields.
const GamePasswords kWrittenWithoutKeyring = {{{"a.example", 27960}, {"rcon a", ""}},
                                              {{"b.example", 27961}, {"", "join b"}}};

TEST_F(PasswordKeyringPath, FileEntriesMoveIntoAUsableKeyring)
{
    ASSERT_TRUE(FilePasswordsUpdate(GAME_ET, kWrittenWithoutKeyring, true));
    const GamePasswords otherGame = {{{"q.example", 27960}, {"q3", ""}}};
    ASSERT_TRUE(FilePasswordsUpdate(GAME_Q3, otherGame, true));
    const GamePasswords keyringOwn = {{{"c.example", 1}, {"rcon c", "join c"}}};
    // The keyring starts with an entry of its own, so the move has to merge: the expected result
    // is a and b from the file plus c.
    keyring.entries[GAME_ET] = keyringOwn;

    GamePasswords expected = kWrittenWithoutKeyring;
    expected.insert(keyringOwn.begin(), keyringOwn.end());
    // The first read moves the entries; the second finds the file empty and must give the same
    // result from the keyring alone.
    for (int read = 1; read <= 2; ++read) {
        SCOPED_TRACE(read);
        GamePasswords et;
        EXPECT_TRUE(ReadGamePasswords(GAME_ET, et));
        EXPECT_EQ(et, expected);
        EXPECT_EQ(keyring.entries[GAME_ET], expected);
        EXPECT_TRUE(InFile(GAME_ET).empty()) << "the keyring holds them now";
    }
    EXPECT_EQ(InFile(GAME_Q3), otherGame) << "another game's entries wait for its own read";
}

TEST_F(PasswordKeyringPath, AKeyringThatFailsLeavesTheFileWhole)
{
    struct Case {
        const char* name;
        bool answers;
        bool itemsLocked;
        int writesAllowed;
        bool readOk;
    };
    // Only the locked item makes the read fail, as entries may be missing from it. A refused move
    // still reads well, because the file supplies both entries.
    const Case cases[] = {
        {"does not answer", false, false, INT_MAX, true},
        {"keeps an item locked", true, true, INT_MAX, false},
        {"refuses the second write", true, false, 1, true},
        {"refuses every write", true, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyring.answers = c.answers;
        keyring.itemsLocked = c.itemsLocked;
        keyring.writesAllowed = c.writesAllowed;
        // The one-write case can leave half a move behind, which must not help the next case.
        keyring.entries.clear();
        ASSERT_TRUE(FilePasswordsUpdate(GAME_ET, kWrittenWithoutKeyring, true));

        GamePasswords et;
        EXPECT_EQ(ReadGamePasswords(GAME_ET, et), c.readOk);
        EXPECT_EQ(et, kWrittenWithoutKeyring);
        // The file is emptied only after the whole move succeeds, so even one stored entry out of
        // two leaves both here.
        EXPECT_EQ(InFile(GAME_ET), kWrittenWithoutKeyring);
    }
}

// A password changed while the keyring refused writes lives in the file
// alone; the keyring's older copy must not win over it.
TEST_F(PasswordKeyringPath, APasswordChangedWhileTheKeyringRefusedIsKept)
{
    const PasswordKey server{"203.0.113.8", 27960};
    const GamePasswords changed = {{server, {"new", ""}}};
    ASSERT_TRUE(UpdateGamePasswords(GAME_ET, {{server, {"old", ""}}}));
    keyring.writesAllowed = 0;
    // The refused write still succeeds by falling back to the file, so now the keyring holds "old"
    // and the file "new".
    ASSERT_TRUE(UpdateGamePasswords(GAME_ET, changed));

    GamePasswords et;
    EXPECT_TRUE(ReadGamePasswords(GAME_ET, et));
    EXPECT_EQ(et, changed);
    EXPECT_EQ(InFile(GAME_ET), changed);

    // With writes allowed again, the next read replaces "old" in the keyring and then clears the
    // file's copy.
    keyring.writesAllowed = INT_MAX;
    // Emptied so that the result below can come only from the second read.
    et.clear();
    EXPECT_TRUE(ReadGamePasswords(GAME_ET, et));
    EXPECT_EQ(et, changed);
    EXPECT_EQ(keyring.entries[GAME_ET], changed);
    EXPECT_TRUE(InFile(GAME_ET).empty());
}

TEST_F(PasswordKeyringPath, WritesGoToAUsableKeyringElseToTheFile)
{
    const PasswordKey server{"198.51.100.4", 27960};
    // A copy from a run without keyring: the keyring's write makes it go.
    ASSERT_TRUE(FilePasswordsUpdate(GAME_Q4, {{server, {"stale", ""}}}, true));
    EXPECT_EQ(ActivePasswordBackend(), PasswordBackend::SecretService);
    ASSERT_TRUE(UpdateGamePasswords(GAME_Q4, {{server, {"fresh", ""}}}));
    EXPECT_EQ(keyring.entries[GAME_Q4], (GamePasswords{{server, {"fresh", ""}}}));
    EXPECT_TRUE(InFile(GAME_Q4).empty());

    // The keyring still answers here, so the fallback is decided by the failed write and not by
    // the choice of backend.
    keyring.writesAllowed = 0;
    ASSERT_TRUE(UpdateGamePasswords(GAME_Q4, {{server, {"refused", ""}}}));
    EXPECT_EQ(InFile(GAME_Q4), (GamePasswords{{server, {"refused", ""}}}));

    keyring.answers = false;
    EXPECT_EQ(ActivePasswordBackend(), PasswordBackend::File);
    // Removes "fresh" from the earlier write, so that the last check can expect an empty keyring.
    keyring.entries.clear();
    ASSERT_TRUE(UpdateGamePasswords(GAME_Q4, {{server, {"silent", ""}}}));
    EXPECT_EQ(InFile(GAME_Q4), (GamePasswords{{server, {"silent", ""}}}));
    EXPECT_TRUE(keyring.entries[GAME_Q4].empty());
}

} // namespace
