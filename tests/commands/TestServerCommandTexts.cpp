// Texts the server-list commands hand to the outside world: web search
// addresses, ping and trace route argument vectors, quick-connect records.
#include "core/GameTable.h"
#include "commands/NetworkTools.h"
#include "commands/QuickConnect.h"
#include "commands/WebSearch.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(WebSearch, SiteAndQueryFollowTheGameAndTheAddressIsEncoded)
{
    const WebSearchHosts hosts{"ladder.test", "yawn.test"};
    // The ':' before the port is encoded as %3A. ETQW uses the first host with its own query form;
    // Q4 and COD2 below use the second.
    EXPECT_EQ(WebSearchAddress(GAME_ETQW, "192.0.2.10:27733", hosts),
              "https://ladder.test/?mod=serverlist&phrase=192.0.2.10%3A27733");
    EXPECT_EQ(WebSearchAddress(GAME_Q4, "192.0.2.10:28004", hosts),
              "https://yawn.test/findServer.yawn?hostname=&serverAddress=192.0.2.10%3A28004"
              "&version=&protocol=&modid=0&game=Q4&action=");
    // Call of Duty 2 is searched under game=ET, whereas Quake 4 has a code of its own.
    EXPECT_EQ(WebSearchAddress(GAME_COD2, "192.0.2.10:28960", hosts),
              "https://yawn.test/findServer.yawn?hostname=&serverAddress=192.0.2.10%3A28960"
              "&version=&protocol=&modid=0&game=ET&action=");
    // A name from a master cannot add query keys or leave the query.
    EXPECT_EQ(WebSearchAddress(GAME_ETQW, "a&mod=x#y /z:1", hosts),
              "https://ladder.test/?mod=serverlist&phrase=a%26mod%3Dx%23y%20%2Fz%3A1");
}

TEST(WebSearch, PlayerSearchFollowsTheGameAndEncodesTheName)
{
    const PlayerSearchHosts hosts{"stats.test", "yawn.test"};
    // In the name, ^ becomes %5E, a blank %20 and & %26, so the & cannot start another query key.
    // Of the games sent to the second host, ET and Q4 carry an empty etproGuid key, while Q3 and
    // RTCW leave it out.
    const struct {
        int game;
        const char* address;
    } cases[] = {
        {GAME_ETQW, "https://stats.test/profile/%5EBob%20%26co"},
        {GAME_ET, "https://yawn.test/findPlayer.yawn?nick=%5EBob%20%26co&pbGuid=&etproGuid=&gamecode=ET"},
        {GAME_Q3, "https://yawn.test/findPlayer.yawn?nick=%5EBob%20%26co&pbGuid=&gamecode=Q3"},
        {GAME_Q4, "https://yawn.test/findPlayer.yawn?nick=%5EBob%20%26co&pbGuid=&etproGuid=&gamecode=Q4"},
        {GAME_RTCW, "https://yawn.test/findPlayer.yawn?nick=%5EBob%20%26co&pbGuid=&gamecode=RTCW"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerSearchAddress(c.game, "^Bob &co", hosts), c.address) << c.game;
}

TEST(NetworkTools, HostIsOneArgumentAndNeverAnOption)
{
    std::vector<std::string> argv;
    // The port is cut off, since ping takes a host alone.
    ASSERT_TRUE(NetworkToolCommand(NetworkTool::Ping, "192.0.2.10:27960", argv));
    EXPECT_EQ(argv, (std::vector<std::string>{"ping", "-c", "4", "192.0.2.10"}));

    // Blanks and the semicolon stay inside a single argument, so no shell-like splitting applies
    // to them; only the ":1" is dropped.
    ASSERT_TRUE(NetworkToolCommand(NetworkTool::TraceRoute, "host with blanks;rm -rf x:1", argv));
    ASSERT_EQ(argv.size(), 2u);
    // Either program is accepted, so the test does not depend on which one the machine has.
    EXPECT_TRUE(argv[0] == "traceroute" || argv[0] == "tracepath") << argv[0];
    EXPECT_EQ(argv[1], "host with blanks;rm -rf x");

    // A host starting with '-' would be read as an option by the tool, so it is refused, with a
    // port behind it or without.
    EXPECT_FALSE(NetworkToolCommand(NetworkTool::Ping, "-f:27960", argv));
    EXPECT_FALSE(NetworkToolCommand(NetworkTool::TraceRoute, "--help", argv));

    ASSERT_TRUE(NetworkToolCommand(NetworkTool::Ping, "", argv)); // no row: the tool says so
    EXPECT_EQ(argv.back(), "");
}

TEST(QuickConnect, TypedTextBecomesARecordOfNoCollection)
{
    struct Case {
        const char* typed;
        bool ok;
        const char* address;
        int32_t port;
    };
    const Case cases[] = {
        {"1.2.3.4:27960 and more text", true, "1.2.3.4", 27960},
        {"et.example.org", true, "et.example.org", 28960}, // the joining game's port
        {"1.2.3.4:27960/", true, "1.2.3.4", 27960},
        {"", false, "", 0},
        {" 1.2.3.4", false, "", 0}, // cut at the first blank: nothing left
    };
    for (const Case& c : cases) {
        SERVER_INFO record;
        // Filling the record with 0x5A makes any field the call forgets to set show up as garbage
        // instead of a plausible zero.
        std::memset(&record, 0x5A, sizeof(record));
        ASSERT_EQ(QuickConnectRecord(c.typed, 28960, record), c.ok) << c.typed;
        // The contents of a record are not checked after a refusal.
        if (!c.ok)
            continue;
        EXPECT_STREQ(record.szAddress, c.address) << c.typed;
        EXPECT_EQ(record.nPort, c.port) << c.typed;
        // The record belongs to no list, so neither its index nor its game may point at one.
        EXPECT_EQ(record.nIndex, SERVER_INDEX_NONE);
        EXPECT_EQ(record.cGameIndex, -1);
        EXPECT_STREQ(record.szPrivatePassword, "");
        EXPECT_EQ(record.cJoinCount, 0);
    }
}
