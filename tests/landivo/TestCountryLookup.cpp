// The program's start-up step for the country library and the per-server binding.
#include "LandivoTestSupport.h"

#include "app/CountryStart.h"
#include "protocol/CountryLookup.h"
#include "core/Paths.h"
#include "landivo/Landivo.h"
#include "core/ServerInfo.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

// InitCountryLookup moves the process into the user data folder, so the fixture remembers the
// working directory and goes back to it. TearDown runs before the members are destroyed, which
// means the process has left the sandbox folder by the time the sandbox goes.
class CountryLookup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(::getcwd(m_cwd, sizeof(m_cwd))); }
    void TearDown() override { ASSERT_EQ(::chdir(m_cwd), 0); }

    std::string Log() const { return ReadWholeFile(UserDataPath("Log.htm")); }

    Sandbox sandbox;

private:
    char m_cwd[PATH_MAX] = {};
};

// A zeroed record with a host-order address, marked as not looked up, so that any index seen later
// was put there by LookUpCountry.
SERVER_INFO Server(const char* address)
{
    SERVER_INFO server{};
    server.dwIP = Ip(address);
    server.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
    return server;
}

} // namespace

TEST_F(CountryLookup, StartUpConvertsLoadsAndEndsInTheUserDataFolder)
{
    WriteWholeFile(ExeFolderPath(LANDIVO_CSV_NAME), "134744064,134744319,US\n16777216,16777471,RS\n");
    InitCountryLookup();

    EXPECT_TRUE(FileExists(ExeFolderPath(LANDIVO_TABLE_NAME)));
    const std::string log = Log();
    EXPECT_NE(log.find("Creating new country database file..."), std::string::npos) << log;
    // The line logged when no table can be used contains this word.
    EXPECT_EQ(log.find("Unknown"), std::string::npos) << log; // no complaint
    char cwd[PATH_MAX];
    ASSERT_TRUE(::getcwd(cwd, sizeof(cwd)));
    // The folder name is kept with a trailing slash, which getcwd does not return.
    EXPECT_EQ(std::string(cwd) + "/", g_szUserDataFolder);

    SERVER_INFO us = Server("8.8.8.8");
    LookUpCountry(us);
    EXPECT_STREQ(us.szCountry, "United States");
    EXPECT_STREQ(us.szCountryCode, "us");
    // As a signed byte 163 reads back as -93, so the test compares it through an unsigned cast.
    EXPECT_EQ(static_cast<uint8_t>(us.cCountryIndex), 163);

    // Index 175 does not fit a signed byte: its low byte is stored.
    SERVER_INFO serbia = Server("1.0.0.1");
    LookUpCountry(serbia);
    // A country outside the flag table keeps its code; only the flag is neutral.
    EXPECT_STREQ(serbia.szCountry, "Serbia");
    EXPECT_STREQ(serbia.szCountryCode, "rs");
    EXPECT_EQ(static_cast<uint8_t>(serbia.cCountryIndex), 175);

    SERVER_INFO lan = Server("192.168.1.1");
    LookUpCountry(lan);
    EXPECT_STREQ(lan.szCountry, "Unknown");
    EXPECT_STREQ(lan.szCountryCode, "zz");
    EXPECT_EQ(static_cast<uint8_t>(lan.cCountryIndex), 175);
}

TEST_F(CountryLookup, LongNamesKeepTheirFirst49Characters)
{
    // Southern Yemen's withdrawn name is 50 characters long.
    WriteWholeFile(ExeFolderPath(LANDIVO_CSV_NAME), "16777216,16777471,YD\n");
    InitCountryLookup();
    SERVER_INFO server = Server("1.0.0.1");
    LookUpCountry(server);
    // Ends in "Republic o": the 50th character, the "f", is cut to leave the text terminated.
    EXPECT_STREQ(server.szCountry, "Yemen, Democratic, People's Democratic Republic o");
    // The library itself still returns the full name; the cut happens only in the copy kept in the
    // server record.
    EXPECT_EQ(std::strlen(fnLandivo2(server.dwIP, nullptr, nullptr, nullptr)), 50u);
}

TEST_F(CountryLookup, StartUpLogsWhyCountriesWillBeUnknown)
{
    struct Case {
        const char* what;
        const char* csv; // null: no file
        const char* line;
    };
    const Case cases[] = {
        {"no data", nullptr, "is missing or unreadable."},
        {"garbage data", "<html>not found</html>\n", "has no usable rows"},
    };
    for (const Case& c : cases) {
        // A fresh sandbox for each case, so that the files and log of one case cannot satisfy the
        // checks of the next.
        Sandbox own;
        if (c.csv)
            WriteWholeFile(ExeFolderPath(LANDIVO_CSV_NAME), c.csv);
        InitCountryLookup();
        const std::string log = Log();
        // Two lines are expected: the specific cause first, then the general consequence, which is
        // the same for both cases.
        EXPECT_NE(log.find(c.line), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find("Country database is missing or damaged: all countries will show as Unknown."),
                  std::string::npos)
            << c.what << ": " << log;
        SERVER_INFO server = Server("8.8.8.8");
        LookUpCountry(server);
        EXPECT_STREQ(server.szCountry, "Unknown") << c.what;
        EXPECT_EQ(static_cast<uint8_t>(server.cCountryIndex), 175) << c.what;
        ASSERT_EQ(::chdir("/"), 0); // leave the sandbox before it goes
    }
}
