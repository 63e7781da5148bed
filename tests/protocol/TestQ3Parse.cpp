// The Quake III-family reply parsers over captured-shape datagrams: whole
// replies, every prefix of them against a guard page, and the field rules.
#include "Q3TestHelpers.h"

#include "core/GameTable.h"
#include "protocol/GameTypes.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/Q3Query.h"
#include "protocol/WireText.h"
#include "support/GuardedBuffer.h"
#include "support/HexFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace q3test;
using namespace std::string_literals;

// Holds copies of everything one parse yields, so a test can compare rules and players after the
// parser's own linked lists are gone.
struct Outcome {
    bool reply = false;
    SERVER_INFO record{};
    RuleRows rules;
    std::vector<PlayerRow> players;
    int32_t count = 0;
};

// Parses `bytes` placed against a guard page and applies a recognised reply
// to `record`, as the query does; the lists are released before returning.
Outcome Parse(const std::string& bytes, SERVER_INFO record)
{
    GuardedBuffer input(bytes);
    Outcome out;
    Q3_REPLY parsed;
    // The length is passed separately because the input has no terminator to rely on; the byte
    // after the last one is unreadable.
    out.reply = Q3_ParseReply(record, input.data(), static_cast<int32_t>(input.size()), parsed);
    // The lists are copied into plain vectors here, while they still exist, so the comparison
    // values do not depend on the nodes freed below.
    out.rules = Rules(parsed.rules);
    out.players = PlayerRows(parsed.players);
    out.count = parsed.count;
    // For an unrecognised reply neither apply step runs, so the record comes back exactly as
    // Q3_ParseReply left it. OtherRepliesChangeNothing depends on that when it compares the record
    // with its earlier state.
    if (out.reply) {
        Q3_ApplyRules(record, parsed.rules, parsed.count);
        Q3_ApplyPlayers(record, parsed.players);
    }
    // The record is a by-value parameter, so the caller's copy is untouched and the updated one
    // travels back in the outcome.
    out.record = record;
    FreeRuleList(parsed.rules);
    FreePlayerList(parsed.players);
    return out;
}

Outcome Parse(const std::string& bytes, int game)
{
    // Starts from a zeroed record for the game, for cases where no earlier state matters. Tests
    // that need leftovers from a previous query use the other overload.
    return Parse(bytes, ZeroRecord(game));
}

// ---------------------------------------------------------------------------
// Whole fixtures

struct FixtureCase {
    // The part before the first dot also becomes the test name, so it must be unique in the table
    // and consist of letters, digits and underscores.
    const char* file = "";
    int game = 0;
    // When false, the test stops after checking that nothing was built, so the expected values
    // below are not looked at and can be left out.
    bool reply = false;
    size_t rules = 0;
    std::vector<PlayerRow> players = {}; // empty: only `playerCount` is checked
    // Must be given even when the rows are listed: it is compared with the list length, with the
    // parser's count and with nPlayers.
    size_t playerCount = 0;
    std::string serverName = "";
    std::string map = "";
    // The value expected in the record, after private slots have been taken off the advertised
    // maximum, not the raw "sv_maxclients" number.
    int32_t maxPlayers = 0;
    int8_t privateClients = 0;
    // The flag stored in the record, not the number a server sends: in the field cases below,
    // Quake 3 gametype 4 is stored as 64.
    uint16_t gameType = 0;
    std::string mod = "";
    uint16_t modFlag = 0;
    uint8_t needPass = 0;
    uint8_t punkBuster = 0;
    uint8_t pure = PURE_UNKNOWN; // most fixtures do not send "sv_pure"
    int8_t bots = 0;
};

// Shared by the whole-reply test and the prefix test, so a new row is also parsed at every
// possible length. Designated initialisers let a row omit fields whose defaults are already the
// expected values.
const FixtureCase kFixtureCases[] = {
    {.file = "q3_status_et_two_players.hex", .game = GAME_ET, .reply = true, .rules = 12,
     .players = {{12, 48, "^1Red Fox ^^x", "Axis"}, {0, 999, "", "Allies"}}, .playerCount = 2,
     .serverName = "^1Red ^7Fox ^^ ET", .map = "oasis", .maxPlayers = 16, .privateClients = 4,
     .gameType = 16, .mod = "etpro", .modFlag = 2, .needPass = 0, .punkBuster = 1, .pure = 1, .bots = 1},
    {.file = "q3_status_empty_server.hex", .game = GAME_Q3, .reply = true, .rules = 4,
     .players = {}, .playerCount = 0, .serverName = "Empty", .map = "q3dm17", .maxPlayers = 16,
     .gameType = 512},
    {.file = "q3_status_truncated_in_player.hex", .game = GAME_Q3, .reply = true, .rules = 3,
     .players = {{3, 50, "First", kNoTeam}, {7, 20, "Sec", kNoTeam}}, .playerCount = 2,
     .serverName = "Cut", .map = "q3dm6", .gameType = 64},
    {.file = "q3_info_warsow_no_newline.hex", .game = GAME_WARSOW, .reply = true, .rules = 5,
     .players = {}, .playerCount = 0, .serverName = "^2wsw ^7ca", .map = "wca1", .maxPlayers = 16,
     .gameType = 128, .mod = "Warsow"},
    {.file = "q3_info_warsow_teams.hex", .game = GAME_WARSOW, .reply = true, .rules = 3,
     .players = {{5, 40, "watcher", "Spectator"}, {9, 41, "red guy", "Red"},
                 {1, 42, "blue guy", "Blue"}, {0, 43, "odd", kNoTeam}},
     .playerCount = 4, .serverName = "wsw tdm", .map = "wdm2", .gameType = 8},
    {.file = "q3_status_cod4_pam.hex", .game = GAME_COD4, .reply = true, .rules = 11,
     .players = {{100, 60, "Price", kNoTeam}}, .playerCount = 1, .serverName = "^3CoD4 PAM",
     .map = "mp_crash", .maxPlayers = 18, .gameType = 1024, .mod = "mods/pam", .modFlag = 4,
     .needPass = 1},
    {.file = "q3_status_oversized_10240.hex", .game = GAME_Q3, .reply = true, .rules = 4,
     .players = {}, .playerCount = 174, .serverName = "Full house", .map = "q3dm17",
     .maxPlayers = 64, .gameType = 8, .bots = 1}, // one player line with ping 0
    {.file = "q3_print_reply.hex", .game = GAME_ET, .reply = false},
    {.file = "q3_garbage.hex", .game = GAME_Q3, .reply = false},
};

class Q3FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Q3FixtureTest, ParsesIntoRecordAndLists)
{
    const FixtureCase& c = GetParam();
    const std::string bytes = LoadHexFixtureText(c.file);
    // A fixture that failed to load would otherwise look like a datagram that is rightly rejected,
    // and the rows expecting no reply would pass for the wrong reason.
    ASSERT_FALSE(bytes.empty());

    Outcome out = Parse(bytes, c.game);
    // Fatal on a mismatch, because the field checks below mean nothing if the reply was taken for
    // the wrong kind.
    ASSERT_EQ(out.reply, c.reply);
    if (!c.reply) {
        EXPECT_TRUE(out.rules.empty());
        EXPECT_TRUE(out.players.empty());
        // ZeroRecord leaves this at 0 and only the apply steps, skipped here, would mark the
        // server as answered.
        EXPECT_EQ(out.record.bAnswered, 0);
        return;
    }
    const SERVER_INFO& r = out.record;
    EXPECT_EQ(out.rules.size(), c.rules);
    EXPECT_EQ(out.players.size(), c.playerCount);
    // The count is reported apart from the list and is handed to Q3_ApplyRules, so it must agree
    // with the number of nodes.
    EXPECT_EQ(out.count, static_cast<int32_t>(c.playerCount));
    // An empty expectation may mean no players or too many to write out, as with the 174 of the
    // oversized reply; the length checks above cover both.
    if (!c.players.empty()) {
        EXPECT_EQ(out.players, c.players);
    }
    EXPECT_EQ(r.nPlayers, static_cast<int32_t>(c.playerCount));
    EXPECT_EQ(r.bNew, 0);
    EXPECT_EQ(r.bAnswered, 1);
    EXPECT_STREQ(r.szServerName, c.serverName.c_str());
    EXPECT_STREQ(r.szMapName, c.map.c_str());
    EXPECT_EQ(r.nMaxPlayers, c.maxPlayers);
    EXPECT_EQ(r.cPrivateClients, c.privateClients);
    EXPECT_EQ(r.wGameType, c.gameType);
    EXPECT_STREQ(r.szMod, c.mod.c_str());
    EXPECT_EQ(r.wModFlag, c.modFlag);
    EXPECT_EQ(r.bNeedPass, c.needPass);
    EXPECT_EQ(r.bPunkBuster, c.punkBuster);
    EXPECT_EQ(r.bPure, c.pure);
    EXPECT_EQ(r.cBots, c.bots);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Q3FixtureTest, ::testing::ValuesIn(kFixtureCases),
                         [](const ::testing::TestParamInfo<FixtureCase>& tested) {
                             std::string name = tested.param.file;
                             // Test names may not contain a dot, so "q3_garbage.hex" is registered
                             // as "q3_garbage".
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

// Every prefix of every fixture, ending right at a guard page: the parsers
// never read past the datagram, and what they build is well formed.
TEST(Q3ParsePrefixes, EveryPrefixParsesWithinBounds)
{
    for (const FixtureCase& c : kFixtureCases) {
        const std::string bytes = LoadHexFixtureText(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        // Runs from the empty datagram up to and including the complete one, so cuts inside the
        // header, a key, a value and a player line are all tried.
        for (size_t n = 0; n <= bytes.size(); ++n) {
            SCOPED_TRACE(std::string(c.file) + " prefix " + std::to_string(n));
            // A new buffer for each length puts the guard page directly after byte n. Reusing the
            // full buffer with a smaller length would let an overread land on real data and go
            // unnoticed.
            GuardedBuffer input(bytes.data(), n);
            SERVER_INFO record = ZeroRecord(c.game);
            Q3_REPLY parsed;
            bool reply = Q3_ParseReply(record, input.data(), static_cast<int32_t>(n), parsed);
            // A rejected prefix must leave both lists null, so a caller has nothing to release and
            // nothing half built to apply.
            if (!reply) {
                EXPECT_EQ(parsed.rules, nullptr);
                EXPECT_EQ(parsed.players, nullptr);
            }
            // Unlike the Parse helper, this applies the rules even when the reply was rejected, so
            // the call is also tried with an empty list.
            Q3_ApplyRules(record, parsed.rules, parsed.count);
            // Each node must carry both strings, since code that walks the list reads them without
            // a check; an empty value is an empty string, not null.
            for (const SERVER_RULES* rule = parsed.rules; rule; rule = rule->pNext) {
                ASSERT_NE(rule->szRuleName, nullptr);
                ASSERT_NE(rule->szRuleValue, nullptr);
            }
            // A last player line that is cut short must either become a node and be counted, or do
            // neither.
            EXPECT_EQ(PlayerRows(parsed.players).size(), static_cast<size_t>(parsed.count));
            // The terminator has to lie inside the field, however the prefix cut the hostname.
            EXPECT_LT(std::strlen(record.szServerName), sizeof(record.szServerName));
            FreeRuleList(parsed.rules);
            FreePlayerList(parsed.players);
        }
    }
}

TEST(Q3Bots, EachGameCountsItsBotsTheWayItsServersReportThem)
{
    // Ends without a newline so that a case can append another key/value pair before closing the
    // rules section itself. The four 0xFF bytes are the header in front of the reply word.
    const std::string head = std::string(4, '\xFF') + "statusResponse\n\\sv_hostname\\x";
    // The second number is the ping. Two of the three players have ping 0, so a count by ping
    // gives 2, which differs from both the player total and the rule values used below.
    const std::string lines = "0 0 \"Sarge\"\n3 0 \"Major\"\n5 48 \"human\"\n";
    struct Case {
        const char* name;
        int game;
        std::string reply;
        int8_t bots;
    };
    // The same players give different results by game: Quake 3 counts the two zero pings and
    // ignores a rule saying 5, Enemy Territory takes 1 from its rule despite those two, and Call
    // of Duty 4 stays at 0.
    const Case cases[] = {
        {"Quake 3: players with ping 0", GAME_Q3, head + "\n" + lines, 2},
        {"Quake 3: the rule does not count", GAME_Q3, head + "\\omnibot_enable\\5\n" + lines, 2},
        {"Quake 3 without players", GAME_Q3, head + "\n", 0},
        {"Return to Castle Wolfenstein", GAME_RTCW, head + "\n" + lines, 2},
        {"Enemy Territory keeps the omnibot rule", GAME_ET, head + "\\omnibot_enable\\1\n" + lines, 1},
        {"Call of Duty 4 tells no bots", GAME_COD4, head + "\n" + lines, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = Parse(c.reply, c.game);
        ASSERT_TRUE(out.reply);
        EXPECT_EQ(out.record.cBots, c.bots);
    }
}

// The position Q3_ParseInfoString returns is never past the datagram, and
// the player parser given a range stops at its end.
TEST(Q3ParseInfoString, ReturnsPositionInsideTheDatagram)
{
    const std::string bytes = LoadHexFixtureText("q3_status_et_two_players.hex");
    GuardedBuffer input(bytes);
    SERVER_RULES* rules = nullptr;
    // Fills the list through its first argument and returns where the player lines begin, just
    // after the newline that ends the pairs.
    const char* players = Q3_ParseInfoString(rules, input.data(), static_cast<int32_t>(input.size()));
    ASSERT_NE(players, nullptr);
    // Building the string up to the end of the buffer shows that the position is exact: no newline
    // is left in front and no player text is lost.
    EXPECT_EQ(std::string(players, input.end()), "12 48 \"^1Red Fox ^^x\"\n0 999 \"\"\n");
    FreeRuleList(rules);

    const std::string info = LoadHexFixtureText("q3_info_warsow_no_newline.hex");
    GuardedBuffer infoInput(info);
    players = Q3_ParseInfoString(rules, infoInput.data(), static_cast<int32_t>(infoInput.size()));
    // With no newline after the pairs there is no player section, so the returned position is the
    // end of the data rather than null.
    EXPECT_EQ(players, infoInput.end());
    ASSERT_FALSE(Rules(rules).empty());
    // The last value is ended by the end of the datagram alone; "16" must arrive whole, not
    // shortened or dropped.
    EXPECT_EQ(Rules(rules).back(), (std::pair<std::string, std::string>("sv_maxclients", "16")));
    FreeRuleList(rules);
}

// ---------------------------------------------------------------------------
// Shapes of the key/value text and of the player lines

struct ShapeCase {
    const char* label;
    // Decides where teams come from: Enemy Territory reads them from the "P" rule, Warsow from a
    // number after the quoted name, and Quake 3 ignores both.
    int game;
    // A std::string, because one case has a zero byte in the middle. That literal needs its s
    // suffix, or the text behind the zero would never reach the parser.
    std::string datagram;
    RuleRows rules;
    // A quoted name runs to the last quote on its line, so quotes inside it survive, and a missing
    // closing quote is tolerated. For Warsow the rest must be exactly one team number: "c"2 is
    // Red, but 22 or two spaces before the 2 give no team.
    std::vector<PlayerRow> players;
};

std::string ManySlots()
{
    // 149 Axis slots, then Allies slots beyond what is kept of "P".
    return std::string(149, '1') + std::string(10, '2');
}

std::string ManyPlayers(int n)
{
    // Every line is identical, so only a player's position can decide the team it is given.
    std::string lines;
    for (int i = 0; i < n; ++i)
        lines += "0 0 \"p\"\n";
    return lines;
}

std::vector<PlayerRow> ManyPlayerRows(int axis, int none)
{
    // The first players get their team from the slot text, the rest get none. With 149 and 2,
    // players 150 and 151 have a '2' in the datagram but lie beyond the kept 149 characters,
    // although the rule itself is stored in full.
    std::vector<PlayerRow> rows(static_cast<size_t>(axis), PlayerRow{0, 0, "p", "Axis"});
    rows.insert(rows.end(), static_cast<size_t>(none), PlayerRow{0, 0, "p", kNoTeam});
    return rows;
}

// In "--5-x03" each '-' is an empty slot and uses up no player. The first two players therefore
// meet '5' and 'x', which name no team, the third meets '0' (Connecting), the fourth '3'
// (Spectator), and the fifth finds no slot left.
const ShapeCase kShapeCases[] = {
    {"ValueWithoutKeyAtEnd", GAME_Q3, Datagram("infoResponse\n\\a\\1\\dangling"), {{"a", "1"}}, {}},
    {"ValueWithoutKeyThenPlayers", GAME_Q3, Datagram("infoResponse\n\\a\\1\\dangling\n3 4 \"x\"\n"),
     {{"a", "1"}}, {{3, 4, "x", kNoTeam}}},
    {"NewlineBetweenPairs", GAME_Q3, Datagram("statusResponse\n\\a\\1\\\n3 4 \"x\"\n"),
     {{"a", "1"}}, {{3, 4, "x", kNoTeam}}},
    {"WordOnly", GAME_Q3, Datagram("statusResponse"), {}, {}},
    {"WordAndNewlineOnly", GAME_Q3, Datagram("statusResponse\n"), {}, {}},
    {"EmptyKeyAndValue", GAME_Q3, Datagram("statusResponse\n\\\\\\k\\\n"), {{"", ""}, {"k", ""}}, {}},
    {"RepeatedKeysKeepOrder", GAME_Q3, Datagram("statusResponse\n\\k\\1\\k\\2\n"),
     {{"k", "1"}, {"k", "2"}}, {}},
    {"LineWithoutTwoSpacesIsSkipped", GAME_Q3,
     Datagram("statusResponse\n\\a\\b\n5 \"solo\"\njunk\n\n7 8 \"ok\"\n"), {{"a", "b"}},
     {{7, 8, "ok", kNoTeam}}},
    {"NameForms", GAME_Q3,
     Datagram("statusResponse\n\\a\\b\n1 2 bare name\n3 4 \"open\n5 6 \"a \"quoted\" b\"\n-7 +8 \"^^\"\n"),
     {{"a", "b"}},
     {{1, 2, "bare name", kNoTeam}, {3, 4, "open", kNoTeam}, {5, 6, "a \"quoted\" b", kNoTeam},
      {-7, 8, "^^", kNoTeam}}},
    {"ZeroByteEndsPlayerLines", GAME_Q3,
     Datagram("statusResponse\n\\a\\b\n3 4 \"x\"\n\0 5 6 \"y\"\n"s), {{"a", "b"}},
     {{3, 4, "x", kNoTeam}}},
    {"EtSlotsSkipEmptyAndOddCharacters", GAME_ET,
     Datagram("statusResponse\n\\P\\--5-x03\n1 1 \"a\"\n2 2 \"b\"\n3 3 \"c\"\n4 4 \"d\"\n5 5 \"e\"\n"),
     {{"P", "--5-x03"}},
     {{1, 1, "a", kNoTeam}, {2, 2, "b", kNoTeam}, {3, 3, "c", "Connecting"}, {4, 4, "d", "Spectator"},
      {5, 5, "e", kNoTeam}}},
    {"EtSlotTextLongerThanKept", GAME_ET,
     Datagram("statusResponse\n\\P\\" + ManySlots() + "\n" + ManyPlayers(151)),
     {{"P", ManySlots()}}, ManyPlayerRows(149, 2)},
    {"TeamsOnlyForEtAndWarsow", GAME_Q3, Datagram("statusResponse\n\\P\\12\n1 1 \"a\" 2\n"),
     {{"P", "12"}}, {{1, 1, "a", kNoTeam}}},
    {"WarsowTeamNeedsExactNumber", GAME_WARSOW,
     Datagram("infoResponse\n\\a\\b\n1 1 \"a\" 22\n2 2 \"b\"  2\n3 3 \"c\"2\n4 4 no quotes 2\n"),
     {{"a", "b"}},
     {{1, 1, "a", kNoTeam}, {2, 2, "b", kNoTeam}, {3, 3, "c", "Red"}, {4, 4, "no quotes 2", kNoTeam}}},
};

class Q3ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Q3ShapeTest, BuildsTheseLists)
{
    const ShapeCase& c = GetParam();
    Outcome out = Parse(c.datagram, c.game);
    ASSERT_TRUE(out.reply);
    EXPECT_EQ(out.rules, c.rules);
    EXPECT_EQ(out.players, c.players);
    EXPECT_EQ(out.count, static_cast<int32_t>(c.players.size()));
}

// Labels are used as test names unchanged, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, Q3ShapeTest, ::testing::ValuesIn(kShapeCases),
                         [](const ::testing::TestParamInfo<ShapeCase>& tested) { return tested.param.label; });

// ---------------------------------------------------------------------------
// What a reply does to the record

struct FieldCase {
    const char* label;
    int game;
    std::string keyValues; // the text after "statusResponse\n"
    // Puts leftovers from an earlier query into the record; empty when the zeroed record will do.
    // Starting from a non-zero value is what shows that an expected 0 was really written.
    std::function<void(SERVER_INFO&)> before;
    std::function<void(const SERVER_INFO&)> check;
};

// Gametype 65540 is 65536 + 4: cut to 16 bits before the range check it would pick row 4 and store
// 64. It must store 0 instead, as must 14, -1 and the wrongly cased "SD". The preset 77 shows that
// the old value does not survive.
const FieldCase kFieldCases[] = {
    {"Cod4ModZeroKeepsGamename", GAME_COD4, "\\gamename\\Call of Duty 4\\mod\\0\\fs_game\\mods/pam\n", {},
     [](const SERVER_INFO& r) {
         // With "mod" at 0 the "fs_game" value is ignored even though it is present, and the name
         // from "gamename" stays.
         EXPECT_STREQ(r.szMod, "Call of Duty 4");
         EXPECT_EQ(r.wModFlag, 1);
     }},
    {"Cod4ModOneWithoutFsGame", GAME_COD4, "\\gamename\\Call of Duty 4\\mod\\1\n", {},
     [](const SERVER_INFO& r) {
         // With "mod" at 1 but no "fs_game" there is nothing to replace the game name with, so it
         // stays.
         EXPECT_STREQ(r.szMod, "Call of Duty 4");
         EXPECT_EQ(r.wModFlag, 1);
     }},
    {"Cod4UnknownFsGame", GAME_COD4, "\\mod\\1\\fs_game\\mods/mymod\n", {},
     [](const SERVER_INFO& r) {
         // A mod that is not recognised still shows its name, but gets flag 0; the mods/pam
         // fixture above gets 4.
         EXPECT_STREQ(r.szMod, "mods/mymod");
         EXPECT_EQ(r.wModFlag, 0);
     }},
    {"ModKeyIgnoredOutsideCod4", GAME_Q3, "\\gamename\\baseq3\\mod\\1\\fs_game\\mods/pam\n", {},
     [](const SERVER_INFO& r) {
         // For Quake 3 the "mod" and "fs_game" pair has no effect, even with a value that Call of
         // Duty 4 would recognise.
         EXPECT_STREQ(r.szMod, "baseq3");
         EXPECT_EQ(r.wModFlag, 0);
     }},
    {"Cod2GametypeByName", GAME_COD2, "\\g_gametype\\sd\n", {},
     [](const SERVER_INFO& r) { EXPECT_EQ(r.wGameType, 1024); }},
    {"GametypeNameIsCaseSensitive", GAME_COD4, "\\g_gametype\\SD\n",
     [](SERVER_INFO& r) { r.wGameType = 77; }, [](const SERVER_INFO& r) { EXPECT_EQ(r.wGameType, 0); }},
    {"Quake3GametypeNumber", GAME_Q3, "\\g_gametype\\4\n", {},
     [](const SERVER_INFO& r) { EXPECT_EQ(r.wGameType, 64); }},
    {"GametypeAboveTable", GAME_Q3, "\\g_gametype\\14\n", [](SERVER_INFO& r) { r.wGameType = 77; },
     [](const SERVER_INFO& r) { EXPECT_EQ(r.wGameType, 0); }},
    {"GametypeNegative", GAME_Q3, "\\g_gametype\\-1\n", [](SERVER_INFO& r) { r.wGameType = 77; },
     [](const SERVER_INFO& r) { EXPECT_EQ(r.wGameType, 0); }},
    {"GametypeWrapsNoRow", GAME_Q3, "\\g_gametype\\65540\n", [](SERVER_INFO& r) { r.wGameType = 77; },
     [](const SERVER_INFO& r) { EXPECT_EQ(r.wGameType, 0); }},
    {"RtcwHasNoGametypes", GAME_RTCW, "\\g_gametype\\4\n", {},
     [](const SERVER_INFO& r) { EXPECT_EQ(r.wGameType, 0); }},
    {"PswrdWhenNoNeedpass", GAME_COD2, "\\pswrd\\1\n", {},
     [](const SERVER_INFO& r) { EXPECT_EQ(r.bNeedPass, 1); }},
    {"NeedpassWinsOverPswrd", GAME_COD2, "\\g_needpass\\0\\pswrd\\1\n",
     [](SERVER_INFO& r) { r.bNeedPass = 1; }, [](const SERVER_INFO& r) { EXPECT_EQ(r.bNeedPass, 0); }},
    {"BattleyeWhenNoPunkbuster", GAME_COD4, "\\sv_battleye\\1\n", {},
     [](const SERVER_INFO& r) { EXPECT_EQ(r.bPunkBuster, 1); }},
    {"PunkbusterWinsOverBattleye", GAME_COD4, "\\sv_punkbuster\\0\\sv_battleye\\1\n",
     [](SERVER_INFO& r) { r.bPunkBuster = 1; }, [](const SERVER_INFO& r) { EXPECT_EQ(r.bPunkBuster, 0); }},
    {"MaxclientsMinusPrivate", GAME_ET, "\\sv_maxclients\\20\\sv_privateClients\\4\n", {},
     [](const SERVER_INFO& r) {
         // 20 - 4 = 16. The private count comes later in the text than the maximum, and the
         // subtraction still has to use it. When the reply has no private count, the one already
         // in the record is used, as in the next case: 10 - 2 = 8.
         EXPECT_EQ(r.nMaxPlayers, 16);
         EXPECT_EQ(r.cPrivateClients, 4);
     }},
    {"MaxclientsMinusEarlierPrivate", GAME_ET, "\\sv_maxclients\\10\n",
     [](SERVER_INFO& r) { r.cPrivateClients = 2; }, [](const SERVER_INFO& r) { EXPECT_EQ(r.nMaxPlayers, 8); }},
    {"LowBytesOfNumbers", GAME_ET, "\\sv_privateClients\\260\\omnibot_enable\\-1\\sv_pure\\257\n", {},
     [](const SERVER_INFO& r) {
         // Only the low byte fits the field: 260 is 256 + 4, so 4 is stored. In the same way 257
         // becomes 1 for the pure flag, and -1 stays -1 in the signed bot count.
         EXPECT_EQ(r.cPrivateClients, 4);
         EXPECT_EQ(r.cBots, -1);
         EXPECT_EQ(r.bPure, 1);
     }},
    {"GametypesSharingAFlagKeepTheirOwnName", GAME_Q3, "\\g_gametype\\5\n", {},
     [](const SERVER_INFO& r) {
         EXPECT_EQ(r.wGameType, 64);
         // Numbers 4 and 5 both store flag 64, so the name has to be looked up by the number sent;
         // a lookup by flag could not tell the two apart.
         EXPECT_STREQ(r.szGameType, "One Flag CTF");
     }},
    {"HarvesterIsNotSinglePlayer", GAME_Q3, "\\g_gametype\\7\n", {},
     [](const SERVER_INFO& r) { EXPECT_STREQ(r.szGameType, "Harvester"); }},
    {"PureAbsentIsUnknownNotUnpure", GAME_Q3, "\\sv_hostname\\ioq3\n", [](SERVER_INFO& r) { r.bPure = 1; },
     [](const SERVER_INFO& r) { EXPECT_EQ(r.bPure, PURE_UNKNOWN); }},
    {"PureZeroIsUnpure", GAME_Q3, "\\sv_pure\\0\n", [](SERVER_INFO& r) { r.bPure = 1; },
     [](const SERVER_INFO& r) { EXPECT_EQ(r.bPure, 0); }},
    {"KeysIgnoreCase", GAME_Q3, "\\SV_HOSTNAME\\Loud\\MapName\\q3dm1\n", {},
     [](const SERVER_INFO& r) {
         // Only the key comparison ignores case; the value keeps the case it was sent in.
         EXPECT_STREQ(r.szServerName, "Loud");
         EXPECT_STREQ(r.szMapName, "q3dm1");
     }},
    {"FirstOfRepeatedKeys", GAME_Q3, "\\mapname\\first\\mapname\\second\n", {},
     [](const SERVER_INFO& r) { EXPECT_STREQ(r.szMapName, "first"); }},
    {"OverlongValuesAreCut", GAME_Q3,
     "\\sv_hostname\\" + std::string(5000, 'h') + "\\mapname\\" + std::string(300, 'm') + "\\gamename\\" +
         std::string(40, 'g') + "\\version\\" + std::string(100, 'v') + "\n",
     {},
     [](const SERVER_INFO& r) {
         // Each text is cut to its own limit and still terminated: 99, 39, 17 and 49 characters
         // are kept. An overrun would spoil a neighbouring field or make the string read back
         // longer.
         EXPECT_EQ(std::string(r.szServerName), std::string(99, 'h'));
         EXPECT_EQ(std::string(r.szMapName), std::string(39, 'm'));
         EXPECT_EQ(std::string(r.szMod), std::string(17, 'g'));
         EXPECT_EQ(std::string(r.szVersion), std::string(49, 'v'));
     }},
    {"OverlongKeyIsHarmless", GAME_Q3, "\\" + std::string(3000, 'k') + "\\v\\mapname\\m\n", {},
     [](const SERVER_INFO& r) { EXPECT_STREQ(r.szMapName, "m"); }},
    {"VersionFieldClearedBehindText", GAME_Q3, "\\version\\1.0\n",
     [](SERVER_INFO& r) { std::memset(r.szVersion, 'x', sizeof(r.szVersion) - 1); },
     [](const SERVER_INFO& r) {
         // The rest of this array is zero, so comparing the whole field proves that the old x
         // characters behind the new terminator are gone too, which a string comparison would
         // miss.
         char expected[sizeof(r.szVersion)] = "1.0";
         EXPECT_EQ(std::memcmp(r.szVersion, expected, sizeof(expected)), 0);
     }},
    {"AbsentKeysLeaveFields", GAME_Q3, "\\other\\x\n",
     [](SERVER_INFO& r) {
         std::strcpy(r.szServerName, "Kept");
         r.nMaxPlayers = 12;
         r.bNeedPass = 1;
         // A missing gametype key keeps this value, whereas a key with an unusable value sets the
         // field to 0, as the cases above show.
         r.wGameType = 8;
         r.nPlayers = 5;
         r.bNew = 1;
     },
     [](const SERVER_INFO& r) {
         EXPECT_STREQ(r.szServerName, "Kept");
         EXPECT_EQ(r.nMaxPlayers, 12);
         EXPECT_EQ(r.bNeedPass, 1);
         EXPECT_EQ(r.wGameType, 8);
         // The player count is not a rule: it follows the player lines, and this reply has none,
         // so the earlier 5 does not survive. The new and answered marks change for the same
         // reason, that a reply arrived.
         EXPECT_EQ(r.nPlayers, 0);
         EXPECT_EQ(r.bNew, 0);
         EXPECT_EQ(r.bAnswered, 1);
     }},
};

class Q3FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Q3FieldTest, SetsRecordFields)
{
    const FieldCase& c = GetParam();
    SERVER_INFO record = ZeroRecord(c.game);
    // Calling an empty std::function throws, so rows without a setup step are skipped here.
    if (c.before)
        c.before(record);
    Outcome out = Parse(Datagram("statusResponse\n" + c.keyValues), record);
    ASSERT_TRUE(out.reply);
    c.check(out.record);
}

INSTANTIATE_TEST_SUITE_P(Fields, Q3FieldTest, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& tested) { return tested.param.label; });

// A reply that is neither word leaves every field alone.
TEST(Q3ParseReply, OtherRepliesChangeNothing)
{
    // Includes both reply words with their last letter missing, one of them followed by a valid
    // pair, so a loose prefix match would be caught. The empty text tries a datagram with no word
    // at all.
    for (const char* text : {"print\nbanned\n", "statusRespons", "infoRespons\n\\a\\b\n", "getstatus", ""}) {
        SCOPED_TRACE(text);
        SERVER_INFO before = ZeroRecord(GAME_ET);
        std::strcpy(before.szServerName, "Name");
        // Non-zero values are set beforehand because clearing an already zeroed record would not
        // show.
        before.bNew = 1;
        Outcome out = Parse(Datagram(text), before);
        EXPECT_FALSE(out.reply);
        // Comparing raw bytes covers every field, including those this test does not name.
        EXPECT_EQ(std::memcmp(&out.record, &before, sizeof(before)), 0);
    }
}

// ---------------------------------------------------------------------------

TEST(ReadDecimal, ReadsLikeTheServersWriteThem)
{
    // Leading blanks and one sign are accepted, then digits up to the first other character. A
    // blank after the sign leaves no digits and gives 0, as does text without a number. Values out
    // of range stop at the int32_t limits instead of wrapping.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42},       {"  42", 42},         {"\t12x", 12},        {"-7abc", -7},
        {"+3", 3},        {"abc", 0},           {"", 0},              {"- 5", 0},
        {"007", 7},       {"2147483647", INT32_MAX}, {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN}, {"1.5", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDecimal(c.text), c.value) << '"' << c.text << '"';
    // Null reads as 0, like empty text. The cast selects the pointer form of the call, since a
    // bare nullptr does not say which type is meant.
    EXPECT_EQ(ReadDecimal(static_cast<const char*>(nullptr)), 0);
    // Bounded: the digits after the view's end are not read.
    EXPECT_EQ(ReadDecimal(std::string_view("12345", 2)), 12);
}

} // namespace

namespace {

// The prefix tests above rely on this: one byte past the data is unreadable.
TEST(GuardedBufferDeathTest, ReadingPastTheEndFaults)
{
    const std::string bytes = "abc";
    GuardedBuffer input(bytes);
    // Shows first that the data itself is readable, so the fault expected below can only come from
    // the byte behind it.
    ASSERT_EQ(std::string(input.data(), input.size()), "abc");
    // The read runs in a child process, so the fault does not end the test program. The volatile
    // pointer keeps the compiler from dropping a read whose result is unused, and the empty
    // pattern accepts any error output, since the text of a fault differs by platform.
    EXPECT_DEATH(
        {
            volatile const char* p = input.end();
            (void)*p;
        },
        "");
}

} // namespace
