/*
 * Checks how the buddy list is kept in buddies.dat, from the byte layout of one record up to
 * saving and loading whole files. Record turns a buddy into its file bytes, the tests place such
 * bytes in the user's or the program's folder of a sandbox, and LoadBuddyList followed by
 * BuddyRows shows what was accepted. The list is shared by the whole process, so the fixture frees
 * it after each test.
 */
#include "buddies/BuddyInfo.h"
#include "buddies/BuddyList.h"
#include "core/Text.h"
#include "support/OddFiles.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Record(const BUDDY_INFO& buddy)
{
    uint8_t record[BUDDY_RECORD_SIZE];
    WriteBuddyRecord(buddy, record);
    // The length is passed along because the record contains zero bytes; built from the pointer
    // alone, the string would end at the first one.
    return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

// nIndex matters here because its low 16 bits become the buddy's wServerKey.
SERVER_INFO Server(const char* name, const char* address, int32_t port, int8_t game, int32_t nIndex)
{
    SERVER_INFO server{};
    CopyText(server.szServerName, name);
    CopyText(server.szAddress, address);
    server.nPort = port;
    server.cGameIndex = game;
    server.nIndex = nIndex;
    return server;
}

class BuddyFileTest : public ::testing::Test {
protected:
    void TearDown() override { FreeBuddyList(); }
    // UserDir() already ends with a separator while ExeDir() does not, hence the slash in the next
    // helper only.
    std::string UserFile() const { return m_sandbox.UserDir() + "buddies.dat"; }
    std::string ExeFile() const { return m_sandbox.ExeDir() + "/buddies.dat"; }
    Sandbox m_sandbox;
};

} // namespace

TEST(BuddyRecord, HoldsEachFieldAtItsOffset)
{
    BUDDY_INFO buddy;
    CopyText(buddy.szName, "^1Bob");
    CopyText(buddy.szServerName, "^2Server");
    CopyText(buddy.szAddress, "10.0.0.1:27960");
    buddy.bExactMatch = 1;
    buddy.bExactMatchColor = 1;
    buddy.cGameIndex = -1;
    // Two different bytes show the byte order: the low byte 0x34 must come first, at 384, and 0x12
    // at 385.
    buddy.wServerKey = 0x1234;
    buddy.bRemoved = 1;
    CopyText(buddy.szAddedAddress, "10.0.0.2:27961");
    const std::string image = Record(buddy);

    ASSERT_EQ(image.size(), 576u);
    // The explicit length makes the closing zero part of the comparison. Without it the literal
    // would end before the zero.
    EXPECT_EQ(image.substr(0, 6), std::string("^1Bob\0", 6));
    EXPECT_EQ(image.substr(200, 9), std::string("^2Server\0", 9));
    EXPECT_EQ(image.substr(300, 15), std::string("10.0.0.1:27960\0", 15));
    EXPECT_EQ(image[380], 1);
    EXPECT_EQ(image[381], 1);
    EXPECT_EQ(static_cast<uint8_t>(image[382]), 0xFF);
    EXPECT_EQ(image[383], 0);
    EXPECT_EQ(static_cast<uint8_t>(image[384]), 0x34);
    EXPECT_EQ(static_cast<uint8_t>(image[385]), 0x12);
    EXPECT_EQ(image[386], 1);
    // No field set above lies between 387 and 486, so these 100 bytes must be written as zeros and
    // not left undefined.
    EXPECT_EQ(image.substr(387, 100), std::string(100, '\0'));
    EXPECT_EQ(image.substr(487, 15), std::string("10.0.0.2:27961\0", 15));
    // The last eight bytes, 568 to 575, complete the 576 and must be zero as well.
    EXPECT_EQ(image.substr(568, 8), std::string(8, '\0'));
}

TEST(BuddyRecord, ReadingClearsTheSeenTextsAndBoundsEveryField)
{
    // An older or damaged record: no zero anywhere, stale reference words.
    uint8_t record[BUDDY_RECORD_SIZE];
    // Repeats A to Z, so that every text field runs on into the next one without an end.
    for (size_t i = 0; i < sizeof record; ++i)
        record[i] = static_cast<uint8_t>('A' + i % 26);
    const BUDDY_INFO buddy = ReadBuddyRecord(record);
    // The name has 200 bytes in the record, so at most 199 characters fit before the closing zero.
    // In the same way the 81 bytes of szAddedAddress give 80.
    EXPECT_EQ(std::string(buddy.szName).size(), 199u);
    EXPECT_EQ(std::string(buddy.szName).substr(0, 3), "ABC");
    EXPECT_STREQ(buddy.szServerName, "");
    EXPECT_STREQ(buddy.szAddress, "");
    EXPECT_EQ(std::string(buddy.szAddedAddress).size(), 80u);
    // Offsets 384 and 385 hold 'U' and 'V' (384 % 26 is 20), so the key is read as 0x5655, low
    // byte first.
    EXPECT_EQ(buddy.wServerKey, static_cast<uint16_t>(record[384] | (record[385] << 8)));
}

TEST_F(BuddyFileTest, SavedListLoadsBackWithoutItsSeenTexts)
{
    // An index above 65535 shows the cut to 16 bits: 70000 is kept as 4464.
    const SERVER_INFO server = Server("^3Arena", "192.0.2.7", 27961, 2, 70000);
    AddBuddy("^1Bob", &server);
    const int removed = AddBuddy("Gone");
    AddBuddy("Jim", nullptr, true, true);
    RemoveBuddy(removed);
    SaveBuddyList();
    // Three buddies were added and one removed; the removed one is not written, which leaves two
    // records or 1152 bytes.
    ASSERT_EQ(ReadWholeFile(UserFile()).size(), 2 * BUDDY_RECORD_SIZE);

    FreeBuddyList();
    EXPECT_TRUE(BuddyRows().empty());
    LoadBuddyList();
    const std::vector<BUDDY_ROW> rows = BuddyRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].buddy.szName, "^1Bob");
    EXPECT_STREQ(rows[0].buddy.szServerName, "");
    EXPECT_STREQ(rows[0].buddy.szAddress, "");
    // The address where the buddy was added survives the file, unlike the server name and address
    // of the last sighting.
    EXPECT_STREQ(rows[0].buddy.szAddedAddress, "192.0.2.7:27961");
    EXPECT_EQ(rows[0].buddy.cGameIndex, 2);
    EXPECT_EQ(rows[0].buddy.wServerKey, static_cast<uint16_t>(70000));
    EXPECT_STREQ(rows[1].buddy.szName, "Jim");
    EXPECT_EQ(rows[1].buddy.bExactMatch, 1);
    EXPECT_EQ(rows[1].buddy.bExactMatchColor, 1);
}

TEST_F(BuddyFileTest, LoadsWhatTheRulesAllowFromOddFiles)
{
    BUDDY_INFO one;
    CopyText(one.szName, "One");
    // Every byte is nonzero, so the flag at offset 386 reads as removed until it is cleared for
    // the first two records.
    std::string garbage(3 * 576, '\xA5');
    garbage[386] = garbage[576 + 386] = '\0'; // the third stays marked removed
    const struct {
        const char* what;
        std::string bytes;
        size_t buddies;
    } files[] = {
        {"empty", "", 0},
        {"1000 bytes", Record(one) + std::string(1000 - 576, 'z'), 1},
        {"shorter than a record", std::string(575, 'q'), 0},
        {"all garbage: marked removed", std::string(576, '\xA5'), 0},
        {"garbage", garbage, 2},
    };
    // All files go through one list without freeing it in between, so the counts also show that
    // each load replaces the previous list. Bytes after the last full record are ignored: 1000
    // bytes give one buddy and 424 unused bytes.
    for (const auto& file : files) {
        WriteWholeFile(UserFile(), file.bytes);
        LoadBuddyList();
        EXPECT_EQ(BuddyRows().size(), file.buddies) << file.what;
    }
    // Looks at the last file of the table, whose name field has no closing zero and is cut to 199
    // characters. The condition avoids indexing an empty list if the load failed.
    EXPECT_STREQ(BuddyRows().empty() ? "" : BuddyRows()[0].buddy.szName, std::string(199, '\xA5').c_str());
}

TEST_F(BuddyFileTest, FallsBackToTheProgramsFolderAndToNothing)
{
    // Neither folder holds a file yet, and that must give an empty list.
    LoadBuddyList();
    EXPECT_TRUE(BuddyRows().empty());

    BUDDY_INFO shipped;
    CopyText(shipped.szName, "Shipped");
    WriteWholeFile(ExeFile(), Record(shipped));
    LoadBuddyList();
    ASSERT_EQ(BuddyRows().size(), 1u);
    EXPECT_STREQ(BuddyRows()[0].buddy.szName, "Shipped");

    WriteWholeFile(UserFile(), "");
    LoadBuddyList();
    EXPECT_TRUE(BuddyRows().empty()); // the user's own (empty) file wins
}

TEST_F(BuddyFileTest, OddFilesInPlaceOfTheListGiveNoBuddiesPromptly)
{
    BUDDY_INFO shipped;
    CopyText(shipped.szName, "Shipped");
    // A good record in the program's folder makes a wrong fallback visible as a row.
    WriteWholeFile(ExeFile(), Record(shipped));
    for (OddFile kind : kOddFiles) {
        SCOPED_TRACE(OddFileName(kind));
        ASSERT_TRUE(PlaceOddFile(UserFile(), kind));
        {
            // The inner block ends this object right after the load, so the checks below are not
            // part of the bounded step.
            BoundedStep bounded;
            LoadBuddyList();
        }
        EXPECT_TRUE(BuddyRows().empty()) << "the user's file exists, so the shipped one stays out";
        // The log must name both the file and its problem, since the empty list alone would not
        // tell the user why the buddies are gone.
        EXPECT_NE(ReadWholeFile(m_sandbox.UserDir() + "Log.htm")
                      .find("Buddy list " + UserFile() + " " + OddFileProblem(kind)),
                  std::string::npos);
    }
}

TEST_F(BuddyFileTest, EmptyListLeavesTheFileButAllRemovedEmptiesIt)
{
    BUDDY_INFO kept;
    CopyText(kept.szName, "Kept");
    WriteWholeFile(UserFile(), Record(kept));
    FreeBuddyList();
    // An empty list is not written at all, so a save after FreeBuddyList cannot wipe the buddies
    // on disk.
    SaveBuddyList();
    EXPECT_EQ(ReadWholeFile(UserFile()).size(), 576u);

    LoadBuddyList();
    ASSERT_EQ(BuddyRows().size(), 1u);
    // A removed buddy stays in the list, marked, so the list is not empty and the save does write,
    // with no records.
    RemoveBuddy(BuddyRows()[0].id);
    SaveBuddyList();
    // The file has to stay, empty: if it were deleted, the next load would fall back to the
    // program folder's list.
    EXPECT_TRUE(FileExists(UserFile()));
    EXPECT_EQ(ReadWholeFile(UserFile()), "");
}
