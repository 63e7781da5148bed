/*
 * Tests how server lists are saved to and loaded from one file per game, made of fixed-size
 * records of 516 bytes. The tests put records in memory or write a file by hand, call the save or
 * load functions, and then look at the bytes, the lists in memory, the message boxes and the
 * status texts. Passwords take another path: saving moves them to the password store and leaves
 * zeros in the record, and loading joins them to the records again. To prove that they come from
 * the store, a test first clears the lists and calls ForgetListedPasswords.
 */
#include "storage/ServerListFile.h"

#include "core/EventLog.h"
#include "storage/PasswordStore.h"
#include "support/OddFiles.h"
#include "support/Recorders.h"
#include "support/Sandbox.h"
#include "support/WithoutRoot.h"
#include "ServerListTestKit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kDamagedText =
    "Fatal error while loading serverlist!\nReason could be wrong version of file or corrupt file.";

// gtest builds a new fixture for each test, so the recorded statuses and boxes start empty. Tests
// that loop over several cases have to clear them by hand.
class ServerListFile : public ::testing::Test {
protected:
    ServerListScene scene;
    RecordingEngineEvents ui;
    ScriptedMessageBoxes boxes;
};

uint32_t ReadLE32(const std::string& bytes, size_t offset)
{
    // Starts with the highest byte and shifts it up, so the byte at offset ends lowest: the bytes
    // 05 10 00 00 give 0, 0, 0x10 and then 0x1005, which is 4101. The cast to uint8_t keeps a byte
    // above 0x7F from being sign-extended over the others. The caller makes sure that four bytes
    // are there.
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

bool AllZero(const std::string& bytes, size_t from, size_t to)
{
    // The range is half open: the byte at "to" is not looked at, and an empty range counts as
    // zero.
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != '\0')
            return false;
    return true;
}

std::set<int> PortsOf(int game)
{
    // A set drops order and duplicates, so the tests give each server its own port and use the
    // port as its name.
    std::set<int> ports;
    for (const SERVER_INFO& s : ServersOf(game))
        ports.insert(s.nPort);
    return ports;
}

SERVER_INFO FullServer()
{
    // Fields get values that differ from zero and mostly from each other, so that a field lost or
    // swapped on the way shows. Numbers such as 0x0102 have unequal bytes and would also betray a
    // wrong byte order. Both passwords contain "secret", so one search of the file finds either.
    SERVER_INFO s = MakeServer("q3.example.org", 27961, 0xC6336401);
    s.nIndex = 42;
    CopyText(s.szServerName, "^1Frag ^7Arena");
    CopyText(s.szMapName, "q3dm17");
    s.nPlayers = 0x0102;
    s.nMaxPlayers = 0x0304;
    CopyText(s.szCountry, "Netherlands");
    CopyText(s.szMod, "osp");
    s.wModFlag = 0x0408;
    CopyText(s.szVersion, "ioq3 1.36_GIT");
    s.dwPing = 87;
    s.reserved372[2] = 0x5A;
    s.bNeedPass = 1;
    s.bPunkBuster = 1;
    s.cFailures = 3;
    s.bNew = 1;
    s.bAnswered = 1;
    CopyText(s.szRconPassword, "rcon secret");
    CopyText(s.szPrivatePassword, "join secret");
    s.cPrivateClients = -2;
    s.cCountryIndex = 45;
    s.bFavorite = 1;
    s.cJoinCount = 200;
    s.cGameIndex = GAME_Q3;
    s.reserved467 = 0x33;
    s.wGameType = 0x0010;
    CopyText(s.szGameType, "ctf");
    s.bPure = 1;
    s.reserved489 = 0x77;
    s.bRanked = 1;
    s.cBots = -1;
    CopyText(s.szCountryCode, "NL");
    s.reserved508[0] = 0xDEADBEEF;
    s.reserved508[1] = 0x12345678;
    return s;
}

TEST_F(ServerListFile, WritesTheRecordImageAndReadsEveryFieldBack)
{
    SERVER_INFO original = FullServer();
    // The full record goes second, so that its index 1 differs both from the 42 set above and from
    // a zeroed field.
    PutServers(GAME_Q3, {MakeServer("10.0.0.1", 27960), original});
    SaveServerList(GAME_Q3);

    std::string bytes = ReadWholeFile(ListPath(GAME_Q3));
    ASSERT_EQ(bytes.size(), 2 * SERVER_INFO_FILE_SIZE);
    // Offsets below are relative to the second record, which starts at byte 516 of the file.
    std::string image = bytes.substr(SERVER_INFO_FILE_SIZE);
    EXPECT_EQ(image.substr(0, 4), "SERV");
    EXPECT_EQ(ReadLE32(image, 4), 4101u);
    EXPECT_EQ(ReadLE32(image, 8), 1u); // nIndex as in memory (its position)
    EXPECT_EQ(image[381], 1);          // bAnswered as in memory
    EXPECT_TRUE(AllZero(image, 382, 462)) << "passwords must not reach the file";
    EXPECT_EQ(static_cast<uint8_t>(image[489]), 0x77);
    // reserved508 is non-zero in memory, so zeros at the end of the record show that saving clears
    // it.
    EXPECT_TRUE(AllZero(image, 500, 516));
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    EXPECT_EQ(ui.statuses.back(), std::make_pair(8, std::string("Saving... DONE!")));

    ClearAllServerLists();
    // Without this the passwords could still come from memory; now the load has to fetch them from
    // the store.
    ForgetListedPasswords();
    LoadServerList(GAME_Q3);

    std::vector<SERVER_INFO> loaded = ServersOf(GAME_Q3);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(GameTable[GAME_Q3].ServerCount, 2);
    // The record comes back as it was except for the fields changed here: tag and version are
    // those of the file, the index is the position, and the answered flag and some reserved fields
    // are reset. reserved489 is written as 0x77 but still reads back as 0.
    SERVER_INFO expected = original;
    std::memcpy(expected.szFileTag, "SERV", 4);
    expected.dwFileVersion = 4101;
    expected.nIndex = 1;
    expected.bAnswered = 0;
    expected.reserved489 = 0;
    expected.reserved508[0] = expected.reserved508[1] = 0;
    // Comparing whole images covers each stored field at once, also those that no line here names.
    EXPECT_EQ(FileImage(loaded[1], "SERV"), FileImage(expected, "SERV"));
    EXPECT_STREQ(loaded[1].szRconPassword, "rcon secret");
    EXPECT_STREQ(loaded[1].szPrivatePassword, "join secret");
    EXPECT_EQ(loaded[1].pPlayers, nullptr);
    EXPECT_EQ(loaded[1].pServerRules, nullptr);
    // Loaded records are found by endpoint like any other.
    EXPECT_EQ(FindServer(GAME_Q3, original), 1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(ui.added.empty()) << "loading adds no list rows";
}

TEST_F(ServerListFile, KeepsOnlyServersBelowFiveFailuresOrFavourites)
{
    struct Case {
        int port;
        int8_t failures;
        uint8_t favorite;
        bool written;
    };
    // A record is written when it is a favourite or its failure count is below 5. The count is
    // signed: -3 and -128 are below 5 and stay, while read as unsigned they would be 253 and 128
    // and be dropped.
    const Case cases[] = {
        {1, 4, 0, true},     {2, 5, 0, false},   {3, 5, 1, true},
        {4, -3, 0, true},    {5, 127, 0, false}, {6, 127, 1, true},
        {7, -128, 0, true},  {8, 0, 0, true},
    };
    std::vector<SERVER_INFO> records;
    std::set<int> expected;
    for (const Case& c : cases) {
        SERVER_INFO s = MakeServer("192.0.2.1", c.port);
        s.cFailures = c.failures;
        s.bFavorite = c.favorite;
        records.push_back(s);
        if (c.written)
            expected.insert(c.port);
    }
    PutServers(GAME_ET, records);
    SaveServerList(GAME_ET);

    ClearAllServerLists();
    LoadServerList(GAME_ET);
    EXPECT_EQ(PortsOf(GAME_ET), expected);
    std::vector<SERVER_INFO> loaded = ServersOf(GAME_ET);
    // Dropped records leave no gaps: six of the eight are written, and their indexes run from 0 to
    // 5.
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(loaded[i].nIndex, static_cast<int32_t>(i));
}

TEST_F(ServerListFile, ChecksTagStartAndVersionOfEveryRecord)
{
    struct Case {
        const char* tag;
        uint32_t version;
        bool accepted;
    };
    // Just the first two tag bytes, "SE", are compared, so "SEXX" passes and "SXRV" does not. The
    // version has to be exactly 4101.
    const Case cases[] = {
        {"SEXX", 4101, true},  {"SE\0\0", 4101, true}, {"SERV", 4100, false},
        {"XERV", 4101, false}, {"SXRV", 4101, false},  {"SERV", 0, false},
    };
    for (const Case& c : cases) {
        // The length 4 is needed because one tag contains zero bytes.
        SCOPED_TRACE(std::string(c.tag, 4) + " " + std::to_string(c.version));
        ClearAllServerLists();
        boxes.shown.clear();
        std::string path = ListPath(GAME_RTCW);
        std::string backup = path + "_backup";
        WriteWholeFile(backup, "older backup");
        // The probe is fourth of five. When it is refused, the three before it are kept and the
        // good one after it is not read, because loading stops at the first bad record.
        std::string file = FileImage(MakeServer("a", 1)) + FileImage(MakeServer("b", 2)) +
                           FileImage(MakeServer("c", 3)) +
                           FileImage(MakeServer("probe", 4), c.tag, c.version) +
                           FileImage(MakeServer("after", 5));
        WriteWholeFile(path, file);

        LoadServerList(GAME_RTCW);

        std::vector<SERVER_INFO> loaded = ServersOf(GAME_RTCW);
        if (c.accepted) {
            EXPECT_EQ(loaded.size(), 5u);
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(ReadWholeFile(path), file);
            EXPECT_EQ(ReadWholeFile(backup), "older backup");
        } else {
            ASSERT_EQ(loaded.size(), 3u);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(loaded[i].nIndex, i);
            EXPECT_EQ(GameTable[GAME_RTCW].ServerCount, 3);
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, "Error!");
            EXPECT_EQ(boxes.shown[0].text, kDamagedText);
            EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::Ok);
            EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Error);
            // The damaged file is moved as a whole, so its bytes, the unread record included, can
            // still be found in the backup.
            EXPECT_FALSE(FileExists(path));
            EXPECT_EQ(ReadWholeFile(backup), file) << "the damaged file replaces the old backup";
        }
    }
}

TEST_F(ServerListFile, IgnoresATrailingPartialRecordAndLoadsEmptyFiles)
{
    struct Case {
        size_t size;
        size_t records;
    };
    const std::string two = FileImage(MakeServer("a", 1)) + FileImage(MakeServer("b", 2));
    // The number of records is the size divided by 516, rounded down: 515 gives 0, 1000 gives 1
    // and 1032 gives 2. A remainder is not treated as damage, so there is no box and no backup.
    const Case cases[] = {{0, 0}, {515, 0}, {516, 1}, {1000, 1}, {1032, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ClearAllServerLists();
        PutServers(GAME_COD, {MakeServer("stale", 9)});
        std::string path = ListPath(GAME_COD);
        WriteWholeFile(path, two.substr(0, c.size));

        LoadServerList(GAME_COD);

        EXPECT_EQ(ServersOf(GAME_COD).size(), c.records) << "the file replaces what was there";
        EXPECT_EQ(GameTable[GAME_COD].ServerCount, static_cast<int32_t>(c.records));
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(FileExists(path));
        EXPECT_FALSE(FileExists(path + "_backup"));
    }
}

TEST_F(ServerListFile, FallsBackToTheProgramFolderWithoutEverRenamingThere)
{
    std::string shipped = ExeFolderPath(GameTable[GAME_WARSOW].ServerListFile);

    // Nowhere: nothing loaded, nothing said.
    LoadServerList(GAME_WARSOW);
    EXPECT_TRUE(ServersOf(GAME_WARSOW).empty());
    EXPECT_EQ(GameTable[GAME_WARSOW].ServerCount, 0);

    // Only in the program folder: loaded from there.
    WriteWholeFile(shipped, FileImage(MakeServer("shipped", 1)) + FileImage(MakeServer("x", 2)));
    LoadServerList(GAME_WARSOW);
    EXPECT_EQ(PortsOf(GAME_WARSOW), (std::set<int>{1, 2}));

    // Both: the user's copy wins.
    WriteWholeFile(ListPath(GAME_WARSOW), FileImage(MakeServer("mine", 3)));
    LoadServerList(GAME_WARSOW);
    EXPECT_EQ(PortsOf(GAME_WARSOW), (std::set<int>{3}));
    ::unlink(ListPath(GAME_WARSOW).c_str());

    // Damaged in the program folder: reported, good records kept, file left alone.
    std::string damaged = FileImage(MakeServer("ok", 4)) + FileImage(MakeServer("bad", 5), "SERV", 7);
    // Version 7 makes the second record the bad one. In the user folder this file would be
    // renamed; here it has to stay byte for byte as it was.
    WriteWholeFile(shipped, damaged);
    LoadServerList(GAME_WARSOW);
    EXPECT_EQ(PortsOf(GAME_WARSOW), (std::set<int>{4}));
    // The boxes are not cleared in this test, so one box also means that the loads before this one
    // showed none.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, kDamagedText);
    EXPECT_EQ(ReadWholeFile(shipped), damaged);
    EXPECT_FALSE(FileExists(shipped + "_backup"));
    EXPECT_FALSE(FileExists(ListPath(GAME_WARSOW) + "_backup"));
}

// Runs one save that cannot write and checks that the old file survives whole.
void ExpectFailedSaveKeepsOldFile(RecordingEngineEvents& ui)
{
    // The caller has written this same one-record image to the path and tried its save before
    // calling; here only the outcome is checked.
    std::string path = ListPath(GAME_Q4);
    std::string old = FileImage(MakeServer("old", 1));
    ASSERT_EQ(ReadWholeFile(path), old);
    // The status text is the same as after a save that worked, so it cannot be used to tell
    // whether the file was written.
    EXPECT_EQ(ui.statuses.back(), std::make_pair(8, std::string("Saving... DONE!")));
}

TEST_F(ServerListFile, OddFilesInPlaceOfAListAreSetAsideLikeDamagedOnes)
{
    for (OddFile kind : kOddFiles) {
        SCOPED_TRACE(OddFileName(kind));
        boxes.shown.clear();
        ClearAllServerLists();
        // A record in memory shows that the load empties the list even though it can read nothing.
        PutServers(GAME_Q3, {MakeServer("stale", 9)});
        const std::string path = ListPath(GAME_Q3);
        const std::string backup = path + "_backup";
        ASSERT_TRUE(PlaceOddFile(path, kind));
        // The shipped copy must not stand in for a user file that exists.
        WriteWholeFile(ExeFolderPath(GameTable[GAME_Q3].ServerListFile), FileImage(MakeServer("shipped", 1)));

        {
            BoundedStep bounded;
            LoadServerList(GAME_Q3);
        }

        EXPECT_TRUE(ServersOf(GAME_Q3).empty());
        EXPECT_EQ(GameTable[GAME_Q3].ServerCount, 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, kDamagedText);
        // The link itself is examined, not its target: exists() on the plain path would follow a
        // link and answer for the file behind it.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(backup)));
        const std::string log = ReadWholeFile(UserDataPath("Log.htm"));
        EXPECT_NE(log.find("Serverlist " + path + " " + OddFileProblem(kind)), std::string::npos);
        EXPECT_NE(log.find("Damaged serverlist " + path + " kept as " + backup), std::string::npos);
    }
}

TEST_F(ServerListFile, AFullDiskLeavesTheOldFileWhole)
{
    std::string path = ListPath(GAME_Q4);
    WriteWholeFile(path, FileImage(MakeServer("old", 1)));
    std::vector<SERVER_INFO> many;
    // Ten records need 5160 bytes, well over the limit of 2000 set below, so the write has to stop
    // partway.
    for (int port = 10; port < 20; ++port)
        many.push_back(MakeServer("new", port));
    PutServers(GAME_Q4, many);

    // A file-size limit stands in for a full disk, and works for root too.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error instead, so this has to come before the limit is lowered.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = saved;
    // Only the soft limit is lowered; the hard one stays, so that the old value can be set again
    // without special rights.
    tight.rlim_cur = 2000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    SaveServerList(GAME_Q4);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ExpectFailedSaveKeepsOldFile(ui);
    // A save that fails must also clear away its temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(scene.sandbox.UserDir()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(ServerListFile, AReadOnlyUserFolderLeavesTheOldFileWhole)
{
    WriteWholeFile(ListPath(GAME_Q4), FileImage(MakeServer("old", 1)));
    PutServers(GAME_Q4, {MakeServer("new", 2)});
    // Root may write whatever the mode bits say, so the body has to run as another user for the
    // folder mode to count.
    const bool ran = RunWithoutRoot(scene.sandbox.Root(), [&] {
        // Without write permission on the folder no file can be created or renamed in it. The mode
        // is put back before the checks.
        ASSERT_EQ(::chmod(g_szUserDataFolder, 0500), 0);
        ASSERT_NE(::access(g_szUserDataFolder, W_OK), 0) << "the folder stayed writable";
        SaveServerList(GAME_Q4);
        ::chmod(g_szUserDataFolder, 0700);
        ExpectFailedSaveKeepsOldFile(ui);
    });
    if (!ran)
        GTEST_SKIP() << "root cannot become an unprivileged user here";
}

TEST_F(ServerListFile, MovesClearTextPasswordsIntoTheStore)
{
    SERVER_INFO cleartext = MakeServer("203.0.113.5", 27960);
    CopyText(cleartext.szPrivatePassword, "hunter2");
    CopyText(cleartext.szRconPassword, "rc0n pw");
    std::string path = ListPath(GAME_ET);
    // The record with passwords is second, so its password bytes lie from 516 + 382 up to 516 +
    // 462 in the file.
    WriteWholeFile(path, FileImage(MakeServer("203.0.113.6", 27960)) + FileImage(cleartext));

    LoadServerList(GAME_ET);
    ASSERT_EQ(ServersOf(GAME_ET).size(), 2u);
    EXPECT_STREQ(ServersOf(GAME_ET)[1].szPrivatePassword, "hunter2");
    EXPECT_STREQ(ServersOf(GAME_ET)[1].szRconPassword, "rc0n pw");

    SaveServerList(GAME_ET);
    std::string bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 2 * SERVER_INFO_FILE_SIZE);
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    EXPECT_TRUE(AllZero(bytes, SERVER_INFO_FILE_SIZE + 382, SERVER_INFO_FILE_SIZE + 462));

    ClearAllServerLists();
    ForgetListedPasswords();
    LoadServerList(GAME_ET);
    ASSERT_EQ(ServersOf(GAME_ET).size(), 2u);
    EXPECT_STREQ(ServersOf(GAME_ET)[1].szPrivatePassword, "hunter2");
    EXPECT_STREQ(ServersOf(GAME_ET)[1].szRconPassword, "rc0n pw");
    // The two servers share a port and differ in address, so the passwords must not spill over to
    // the other one.
    EXPECT_STREQ(ServersOf(GAME_ET)[0].szPrivatePassword, "");

    // A log that does not exist would pass the searches below without proving anything, so one
    // known line is written and looked for first.
    LogMessage(LOG_OPERATION, "marker so the log exists\n");
    std::string log = ReadWholeFile(UserDataPath("Log.htm"));
    EXPECT_NE(log.find("marker"), std::string::npos);
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("rc0n pw"), std::string::npos);
}

TEST_F(ServerListFile, ClearingAPasswordRemovesItButARecordWithoutOneKeepsIt)
{
    SERVER_INFO server = MakeServer("198.51.100.7", 28960);
    CopyText(server.szRconPassword, "admin");
    CopyText(server.szPrivatePassword, "members");
    PutServers(GAME_COD4, {server});
    SaveServerList(GAME_COD4);

    // The same server arriving fresh (as from a master after the lists were
    // deleted) has no passwords; saving it must not wipe the stored ones.
    ClearAllServerLists();
    ForgetListedPasswords();
    // This record has the same address and port but was not loaded with its passwords, so its
    // empty fields say nothing about what the user wants.
    PutServers(GAME_COD4, {MakeServer("198.51.100.7", 28960)});
    SaveServerList(GAME_COD4);
    GamePasswords stored;
    ASSERT_TRUE(ReadGamePasswords(GAME_COD4, stored));
    EXPECT_EQ(stored[PasswordKey("198.51.100.7", 28960)],
              (SERVER_PASSWORDS{"admin", "members"}));

    // Loaded with its passwords, the user clears the join password, then the rcon one.
    ClearAllServerLists();
    LoadServerList(GAME_COD4);
    // This is a copy: changes to it reach the list only through WriteServerBack.
    SERVER_INFO loaded = ServersOf(GAME_COD4)[0];
    ASSERT_STREQ(loaded.szPrivatePassword, "members");
    // The record was loaded with this password, so an empty text now means that the user removed
    // it. The rcon password stays.
    loaded.szPrivatePassword[0] = '\0';
    ASSERT_TRUE(WriteServerBack(GAME_COD4, loaded));
    SaveServerList(GAME_COD4);
    stored.clear();
    ReadGamePasswords(GAME_COD4, stored);
    EXPECT_EQ(stored[PasswordKey("198.51.100.7", 28960)], (SERVER_PASSWORDS{"admin", ""}));

    // The copy still has its join password empty, so both are empty now and the whole entry leaves
    // the store.
    loaded.szRconPassword[0] = '\0';
    ASSERT_TRUE(WriteServerBack(GAME_COD4, loaded));
    SaveServerList(GAME_COD4);
    stored.clear();
    ReadGamePasswords(GAME_COD4, stored);
    EXPECT_TRUE(stored.empty());
}

TEST_F(ServerListFile, WholeListOperationsCoverAllGames)
{
    PutServers(GAME_ET, {MakeServer("in memory", 1)});
    WriteWholeFile(ListPath(GAME_ET), FileImage(MakeServer("on disk", 2)));
    WriteWholeFile(ListPath(GAME_COD2), FileImage(MakeServer("on disk", 3)));

    LoadAllServerLists();
    EXPECT_EQ(PortsOf(GAME_ET), (std::set<int>{1})) << "a game with records is not reloaded";
    EXPECT_EQ(PortsOf(GAME_COD2), (std::set<int>{3}));
    EXPECT_EQ(GameTable[GAME_COD2].ServerCount, 1);

    ui.statuses.clear();
    SaveAllServerLists();
    for (int game = 0; game < MAX_GAMES; ++game)
        EXPECT_TRUE(FileExists(ListPath(game))) << game;
    // The file that held "on disk" is replaced by the one record from memory.
    EXPECT_EQ(ReadWholeFile(ListPath(GAME_ET)).size(), SERVER_INFO_FILE_SIZE);
    // A game without servers still gets a file, with no bytes in it.
    EXPECT_EQ(ReadWholeFile(ListPath(GAME_Q3)).size(), 0u);
    EXPECT_EQ(ui.statuses.size(), static_cast<size_t>(MAX_GAMES));
}

} // namespace
