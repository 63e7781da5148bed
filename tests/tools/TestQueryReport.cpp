// valtorin-query's text report of one server: whatever a server puts in its
// texts, each stays on its own line and sends no escape to the terminal; an
// ordinary server's report reads as it always has.
#include "tools/query/ServerReport.h"

#include "core/GameTable.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A line break, a terminal escape, a right-to-left override (UTF-8 E2 80 AE)
// and a C1 "next line" (UTF-8 C2 85), after a colour code; short enough for
// the smallest record field.
const std::string kHostile = "^1E\n\x1b[1mK\xe2\x80\xaeL\xc2\x85";
// As the report prints it, without and with its colour code.
const std::string kShownPlain = "E  [1mKL\xc2 ";
// Built from kShownPlain, so it has to stay below it: constants in one source file are initialised
// from top to bottom. Compared with kHostile, the line break and the escape byte each became a
// space, the three override bytes are gone, and of the last two bytes C2 stays while 85 became a
// space.
const std::string kShown = "^1" + kShownPlain;

// Builds the report that the expected text below describes, so the two must change together.
// Fields not set here, such as the password and anti-cheat flags, have to start as zero, because
// the text shows them as "no".
ServerReport OrdinaryReport()
{
    ServerReport report;
    SERVER_INFO& s = report.record;
    CopyText(s.szServerName, "^1Red ^7Room");
    CopyText(s.szAddress, "127.0.0.1");
    s.nPort = 27960;
    s.cGameIndex = GAME_Q3;
    CopyText(s.szMapName, "q3dm17");
    s.nPlayers = 1;
    s.nMaxPlayers = 16;
    s.cPrivateClients = 2;
    s.dwPing = 35;
    CopyText(s.szMod, "baseq3");
    CopyText(s.szGameType, "ffa");
    CopyText(s.szVersion, "ioq3 1.36");
    CopyText(s.szCountry, "Germany");
    CopyText(s.szCountryCode, "DE");
    s.bPure = 1;
    // The report prints the third number before the second, so 50, 12 comes out as "12    50".
    report.players.push_back({0, 50, 12, "^2Bob", "Red"});
    report.rules = {{"sv_hostname", "^1Red ^7Room"}, {"g_motd", "welcome"}};
    return report;
}

// Labels are padded to 17 columns. The colour codes are gone from the server's and the player's
// name but kept in the rules, so "^1Red ^7Room" appears as "Red Room" at the top and unchanged
// under sv_hostname.
const std::string kOrdinaryText = "Name             Red Room\n"
                                  "Address          127.0.0.1:27960\n"
                                  "Map              q3dm17\n"
                                  "Players          1/16 (private 2, bots 0)\n"
                                  "Ping             35 ms\n"
                                  "Mod              baseq3\n"
                                  "Game type        ffa\n"
                                  "Version          ioq3 1.36\n"
                                  "Country          Germany (DE)\n"
                                  "Password         no\n"
                                  "Anti-cheat       no\n"
                                  "Pure             yes\n"
                                  "Ranked           no\n"
                                  "\n"
                                  "Players:\n"
                                  "      12    50  Bob                              Red\n"
                                  "\n"
                                  "Rules:\n"
                                  "  sv_hostname = ^1Red ^7Room\n"
                                  "  g_motd = welcome\n";

} // namespace

// Compares the whole text, so a change in spacing, order or wording fails as well as a wrong
// value.
TEST(QueryReport, OrdinaryServerReadsAsItAlwaysHas)
{
    EXPECT_EQ(FormatReportText(OrdinaryReport()), kOrdinaryText);
}

// Puts kHostile into one field at a time and expects that field's line alone to change. The two
// names are shown without the colour code, as kShownPlain, and the other fields with it, as
// kShown.
TEST(QueryReport, HostileTextInAnyFieldStaysOnItsLineWithoutControls)
{
    const struct {
        const char* field;
        // std::function gives the lambdas, each of a type of its own, one common type for the
        // table.
        std::function<void(ServerReport&)> put;
        std::string line, shownLine; // the ordinary report's line, and what replaces it
    } cases[] = {
        {"name", [](ServerReport& r) { CopyText(r.record.szServerName, kHostile); },
         "Name             Red Room\n", "Name             " + kShownPlain + "\n"},
        {"map", [](ServerReport& r) { CopyText(r.record.szMapName, kHostile); },
         "Map              q3dm17\n", "Map              " + kShown + "\n"},
        {"mod", [](ServerReport& r) { CopyText(r.record.szMod, kHostile); },
         "Mod              baseq3\n", "Mod              " + kShown + "\n"},
        {"game type", [](ServerReport& r) { CopyText(r.record.szGameType, kHostile); },
         "Game type        ffa\n", "Game type        " + kShown + "\n"},
        {"version", [](ServerReport& r) { CopyText(r.record.szVersion, kHostile); },
         "Version          ioq3 1.36\n", "Version          " + kShown + "\n"},
        {"player", [](ServerReport& r) { r.players[0].szName = kHostile; },
         "      12    50  Bob                              Red\n",
         "      12    50  " + kShownPlain + std::string(32 - kShownPlain.size(), ' ') + " Red\n"},
        {"team", [](ServerReport& r) { r.players[0].szTeam = kHostile; },
         "      12    50  Bob                              Red\n",
         "      12    50  Bob                              " + kShown + "\n"},
        {"rule name", [](ServerReport& r) { r.rules[1].first = kHostile; },
         "  g_motd = welcome\n", "  " + kShown + " = welcome\n"},
        {"rule value", [](ServerReport& r) { r.rules[1].second = kHostile; },
         "  g_motd = welcome\n", "  g_motd = " + kShown + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Starts from a new report, so that changes from earlier cases do not add up.
        ServerReport report = OrdinaryReport();
        c.put(report);
        std::string expected = kOrdinaryText;
        // The ordinary line has to occur in kOrdinaryText exactly as written: if find returned
        // npos, replace would throw std::out_of_range. For the player case the new name takes 10
        // bytes, so 22 spaces fill the 32 columns before the team.
        expected.replace(expected.find(c.line), c.line.size(), c.shownLine);
        EXPECT_EQ(FormatReportText(report), expected);
    }
}
