// The tray start and game links of the command line.
#include "app/CommandLine.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "core/Version.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

// Only a lone --help, -h or --version is answered before the window starts;
// anything else goes on to the tray start and game link forms.
TEST(CommandLineTest, InformationRequestsAreTheOnlyArgument)
{
    const std::string help = InformationRequestText({"--help"});
    EXPECT_NE(help.find("usage: valtorin"), std::string::npos) << help;
    EXPECT_EQ(InformationRequestText({"-h"}), help);
    EXPECT_EQ(InformationRequestText({"--version"}), std::string("valtorin ") + VLTR_VERSION + "\n");
    const std::vector<std::vector<std::string>> others = {
        {}, {"/tasktray"}, {"et://192.0.2.1:27960/"}, {"--help", "/tasktray"}, {"--versions"}, {"help"},
    };
    for (const auto& args : others)
        EXPECT_EQ(InformationRequestText(args), "") << (args.empty() ? "(none)" : args[0]);
}

TEST(CommandLineTest, TrayStartIsTheTextFromTheFirstSlash)
{
    const std::pair<const char*, bool> cases[] = {
        {"/tasktray", true}, {"x /tasktray", true}, {"/tasktray2", false},
        {"", false},         {"tasktray", false},   {"/x /tasktray", false},
    };
    for (const auto& [line, tray] : cases)
        EXPECT_EQ(IsTrayStart(line), tray) << line;
}

TEST(CommandLineTest, GameLinksGiveTheRecordToJoin)
{
    Sandbox sandbox; // the game table registers its link handlers in the home folder
    InitGameTable();
    struct Case {
        const char* line;
        bool link;
        const char* host;
        int32_t port;        // after the game's default port was applied
        size_t games;        // how many games the scheme names
    };
    const Case cases[] = {
        {"et://192.0.2.10:27960/", true, "192.0.2.10", 27960, 1},
        {"et://192.0.2.10/", true, "192.0.2.10", GameTable[GAME_ET].DefaultPort, 1},
        {"q3://198.51.100.4:27961", true, "198.51.100.4", 27961, 1},
        {"xyz://192.0.2.10:27960/", true, "192.0.2.10", 27960, 0},
        {"ET://192.0.2.10:27960/", true, "192.0.2.10", 27960, 0}, // schemes match exactly
        {"/tasktray", false, "", 0, 0},
        {"no slash:here", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        JoinLink link;
        ASSERT_EQ(ParseJoinLink(c.line, link), c.link);
        if (!c.link)
            continue;
        EXPECT_EQ(FieldText(link.record.szAddress), c.host);
        EXPECT_EQ(link.record.nIndex, SERVER_INDEX_NONE);
        const auto joins = GamesForLink(link);
        ASSERT_EQ(joins.size(), c.games);
        for (const auto& [game, record] : joins) {
            EXPECT_EQ(record.cGameIndex, game);
            EXPECT_EQ(record.nPort, c.port);
        }
    }
}
