// The C interface with real files: when it converts, where it writes, what it
// loads, and how it copes with missing and damaged files.
#include "LandivoTestSupport.h"

#include "landivo/Landivo.h"
#include "landivo/LandivoTable.h"
#include "platform/Folders.h"
#include "support/Sandbox.h"
#include "support/WithoutRoot.h"

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace {

// Fixed times in the past, so the age comparisons do not depend on the clock or on how fast the
// test runs.
constexpr time_t kEarlier = 1000000000;
constexpr time_t kLater = 1000000100;

const char kAustraliaAndUs[] = "16777216,16777471,AU\n134744064,134744319,US\n";
const char kAustraliaAndJapan[] = "16777216,16777471,AU\n134744064,134744319,JP\n";

// The folder given to LDV_SetPath stays in force for the calls that follow, so each test first
// points the library at its own sandbox.
class LandivoFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LDV_SetPath(sandbox.ExeDir().c_str())); }

    std::string Csv() const { return sandbox.ExeDir() + "/" LANDIVO_CSV_NAME; }
    std::string ExeTable() const { return sandbox.ExeDir() + "/" LANDIVO_TABLE_NAME; }
    // No slash is added here because UserDir already ends in one.
    std::string UserTable() const { return sandbox.UserDir() + LANDIVO_TABLE_NAME; }

    // The time is set after writing, since the write itself stamps the file with the current time.
    void WriteCsv(const std::string& text, time_t mtime)
    {
        WriteWholeFile(Csv(), text);
        SetModifiedTime(Csv(), mtime);
    }

    Sandbox sandbox;
};

} // namespace

TEST_F(LandivoFiles, ConvertsWhenMissingOrOlderThanTheSourceOnly)
{
    WriteCsv(kAustraliaAndUs, kEarlier);
    EXPECT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
    ASSERT_TRUE(FileExists(ExeTable()));
    EXPECT_FALSE(FileExists(UserTable()));
    const std::string first = ReadWholeFile(ExeTable());

    // Same age as the source, or newer: left alone.
    for (time_t tableTime : {kEarlier, kLater}) {
        // Equal times count as up to date: only a table strictly older than its source is
        // converted again.
        SetModifiedTime(ExeTable(), tableTime);
        EXPECT_EQ(fnConvertDatabase(), LANDIVO_UP_TO_DATE) << tableTime;
        // A rewrite would have changed the time, so this shows the file was not touched.
        EXPECT_EQ(ModifiedTime(ExeTable()), tableTime);
    }

    // A newer source is converted again.
    WriteCsv(kAustraliaAndJapan, kLater + 1);
    // The loop left the table at kLater, so the source is now newer by one second.
    EXPECT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
    EXPECT_NE(ReadWholeFile(ExeTable()), first);
    EXPECT_EQ(fnLandivoInit(), 2u);
    EXPECT_EQ(LookUp("8.8.8.8").code, "jp");
}

TEST_F(LandivoFiles, LookupAnswersNameCodeIndexAndRange)
{
    WriteCsv(kAustraliaAndUs, kEarlier);
    ASSERT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
    ASSERT_EQ(fnLandivoInit(), 2u);

    struct Case {
        const char* address;
        const char* name;
        const char* code;
        uint32_t index;
        const char* range;
    };
    const Case cases[] = {
        {"1.0.0.1", "Australia", "au", 8, "1.0.0.0-1.0.0.255"},
        {"8.8.8.8", "United States", "us", 163, "8.8.8.0-8.8.8.255"},
        {"5.6.7.8", "Unknown", "zz", 175, "1.0.1.0-8.8.7.255"},
        {"10.0.0.1", "Unknown", "zz", 175, "8.8.9.0-255.255.255.255"},
        {"127.0.0.1", "Unknown", "zz", 175, "8.8.9.0-255.255.255.255"},
        {"192.168.1.1", "Unknown", "zz", 175, "8.8.9.0-255.255.255.255"},
    };
    for (const Case& c : cases) {
        Answer answer = LookUp(c.address);
        EXPECT_EQ(answer.name, c.name) << c.address;
        EXPECT_EQ(answer.code, c.code) << c.address;
        EXPECT_EQ(answer.index, c.index) << c.address;
        EXPECT_EQ(answer.scratch, c.range) << c.address;
    }

    // Callers that want only the name may pass null for the rest.
    EXPECT_STREQ(fnLandivo2(Ip("1.0.0.1"), nullptr, nullptr, nullptr), "Australia");
    // The name is not a per-call buffer.
    const char* before = fnLandivo2(Ip("1.0.0.1"), nullptr, nullptr, nullptr);
    // A lookup in between, which would overwrite the text if both calls shared a buffer.
    fnLandivo2(Ip("8.8.8.8"), nullptr, nullptr, nullptr);
    EXPECT_STREQ(before, "Australia");
}

TEST_F(LandivoFiles, MissingEmptyOrGarbageSourceLeavesEveryAddressUnknown)
{
    struct Case {
        const char* what;
        // No value means that no file is written; an empty string means a file without bytes. The
        // two give different results.
        std::optional<std::string> csv;
        int32_t result;
    };
    // The explicit length of 24 keeps the zero bytes in the garbage; a plain C string would end at
    // the first of them.
    const Case cases[] = {
        {"no source", std::nullopt, LANDIVO_NO_SOURCE},
        {"empty source", std::string(), LANDIVO_NO_ROWS},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR,,,\n1,2\n", 24), LANDIVO_NO_ROWS},
        {"cut in the first row", std::string("1677721"), LANDIVO_NO_ROWS},
    };
    for (const Case& c : cases) {
        Sandbox own;
        // The library still points at the fixture's sandbox, so the path has to be set again for
        // this one.
        ASSERT_TRUE(LDV_SetPath(own.ExeDir().c_str()));
        if (c.csv)
            WriteWholeFile(own.ExeDir() + "/" LANDIVO_CSV_NAME, *c.csv);
        EXPECT_EQ(fnConvertDatabase(), c.result) << c.what;
        EXPECT_FALSE(FileExists(own.ExeDir() + "/" LANDIVO_TABLE_NAME)) << c.what;
        // Loading nothing must also drop the table of an earlier load, or the lookups below would
        // still answer from it.
        EXPECT_EQ(fnLandivoInit(), 0u) << c.what;
        Answer answer = LookUp("8.8.8.8");
        EXPECT_EQ(answer.name, "Unknown") << c.what;
        EXPECT_EQ(answer.code, "zz") << c.what;
        EXPECT_EQ(answer.index, 175u) << c.what;
    }
}

TEST_F(LandivoFiles, SourceThatIsAFolderIsNoSource)
{
    // The name exists but cannot be read as a file, which has to count the same as a missing
    // source.
    ASSERT_TRUE(CreateFolderWithParents(Csv()));
    EXPECT_EQ(fnConvertDatabase(), LANDIVO_NO_SOURCE);
}

TEST_F(LandivoFiles, GarbageSourceKeepsTheTableConvertedBefore)
{
    WriteCsv(kAustraliaAndUs, kEarlier);
    ASSERT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
    // Makes the table older than the source written below, so that a conversion is really
    // attempted.
    SetModifiedTime(ExeTable(), kEarlier);
    const std::string table = ReadWholeFile(ExeTable());

    WriteCsv("this is not the data\n", kLater);
    EXPECT_EQ(fnConvertDatabase(), LANDIVO_NO_ROWS);
    // A conversion without rows must leave the old file byte for byte, because it is still the
    // best data there is.
    EXPECT_EQ(ReadWholeFile(ExeTable()), table);
    EXPECT_EQ(fnLandivoInit(), 2u);
    EXPECT_EQ(LookUp("8.8.8.8").code, "us");
}

TEST_F(LandivoFiles, DamagedTableLoadsAsEmptyAndIsRebuiltFromTheSource)
{
    WriteCsv(kAustraliaAndUs, kEarlier);
    ASSERT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
    const std::string good = ReadWholeFile(ExeTable());

    // The garbage has the same length as a good table, so its size alone does not give it away.
    const std::pair<const char*, std::string> damages[] = {
        {"empty", ""},
        {"cut", good.substr(0, good.size() / 2)},
        {"garbage", std::string(good.size(), '\xA5')},
        {"csv text", kAustraliaAndUs},
    };
    for (const auto& [what, bytes] : damages) {
        // Without its source the damaged table is all there is: nothing is known.
        ::unlink(Csv().c_str());
        // Only the damaged table is left in the program folder at this point.
        WriteWholeFile(ExeTable(), bytes);
        EXPECT_EQ(fnLandivoInit(), 0u) << what;
        EXPECT_EQ(LookUp("8.8.8.8").name, "Unknown") << what;

        // With the source back, a damaged table counts as missing even when newer.
        WriteCsv(kAustraliaAndUs, kEarlier);
        // By age alone this table would be up to date, so a conversion here can only come from its
        // contents being refused.
        SetModifiedTime(ExeTable(), kLater);
        EXPECT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED) << what;
        // The same source gives the same bytes each time, which lets the whole file be compared.
        EXPECT_EQ(ReadWholeFile(ExeTable()), good) << what;
        EXPECT_EQ(fnLandivoInit(), 2u) << what;
        EXPECT_EQ(LookUp("8.8.8.8").code, "us") << what;
    }
}

TEST_F(LandivoFiles, LoadsTheNewestValidTableOfTheTwoFolders)
{
    WriteCsv(kAustraliaAndUs, kEarlier);
    ASSERT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
    SetModifiedTime(ExeTable(), kEarlier);
    // Written straight from the converter, because the source in the program folder still has the
    // US row.
    WriteWholeFile(UserTable(), ConvertCountryCsv(kAustraliaAndJapan));
    SetModifiedTime(UserTable(), kLater);

    EXPECT_EQ(fnLandivoInit(), 2u);
    EXPECT_EQ(LookUp("8.8.8.8").code, "jp");

    WriteWholeFile(UserTable(), "LNDV damaged");
    // The damaged table stays the newest by time, so the loader has to pass over it and take the
    // older valid one with US.
    SetModifiedTime(UserTable(), kLater);
    EXPECT_EQ(fnLandivoInit(), 2u);
    EXPECT_EQ(LookUp("8.8.8.8").code, "us");
}

TEST_F(LandivoFiles, TableThatCannotBeWrittenBesideTheSourceGoesToTheUserDataFolder)
{
    WriteCsv(kAustraliaAndUs, kEarlier);
    // A folder where the table should be: writing it there fails for any user.
    ASSERT_TRUE(CreateFolderWithParents(ExeTable()));
    // The conversion counts as done although the table could not be written to its first place.
    EXPECT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
    EXPECT_TRUE(FileExists(UserTable()));
    EXPECT_EQ(fnConvertDatabase(), LANDIVO_UP_TO_DATE); // found in the user data folder
    EXPECT_EQ(fnLandivoInit(), 2u);
    EXPECT_EQ(LookUp("8.8.8.8").code, "us");
}

TEST_F(LandivoFiles, ReadOnlyProgramFolderFallsBackToTheUserDataFolder)
{
    WriteCsv(kAustraliaAndUs, kEarlier);
    // Root ignores the write bits of a folder, so the body below has to run as an ordinary user
    // for this mode to have an effect.
    ASSERT_EQ(::chmod(sandbox.ExeDir().c_str(), 0555), 0);
    const bool ran = RunWithoutRoot(sandbox.Root(), [&] {
        // ASSERT leaves only this lambda, not the whole test.
        ASSERT_NE(::access(sandbox.ExeDir().c_str(), W_OK), 0) << "the folder stayed writable";
        EXPECT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
        EXPECT_EQ(fnConvertDatabase(), LANDIVO_UP_TO_DATE);
    });
    ::chmod(sandbox.ExeDir().c_str(), 0755);
    // The mode is put back before this point because GTEST_SKIP returns at once, and files in a
    // read-only folder cannot be deleted by an ordinary user.
    if (!ran)
        GTEST_SKIP() << "root cannot become an unprivileged user here";
    EXPECT_FALSE(FileExists(ExeTable()));
    ASSERT_TRUE(FileExists(UserTable()));
    EXPECT_EQ(fnLandivoInit(), 2u);
    EXPECT_EQ(LookUp("1.0.0.9").code, "au");
}

TEST(LandivoPath, NullOrEmptyFolderIsRefused)
{
    EXPECT_FALSE(LDV_SetPath(nullptr));
    EXPECT_FALSE(LDV_SetPath(""));
    // Setting a path does not check that the folder exists; that shows only when a conversion
    // finds no source there.
    EXPECT_TRUE(LDV_SetPath("/nonexistent/but/a/path"));
    EXPECT_EQ(fnConvertDatabase(), LANDIVO_NO_SOURCE);
}
