/*
 * Checks how a Quake 4 or Quake Wars reply becomes rules, players and record fields, without any
 * network. Q4_ParseInfo builds the rule list and returns the position where the players start, or
 * null when the bytes are no info reply. Q4_ParsePlayers goes on from that position, and
 * Q4_ApplyInfo copies the rules and the player count into the record, so the three run in that
 * order. The caller owns both lists, and the tests free them. Input comes from fixtures, hand-made
 * tails and cut replies, many placed in a GuardedBuffer to expose reads past the end.
 */
#include "protocol/Q4Query.h"

#include "Q4TestHelpers.h"
#include "core/Text.h"
#include "protocol/PlayerRuleLists.h"
#include "support/GuardedBuffer.h"
#include "support/HexFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace q4test;

namespace {

constexpr Idtech4Form Q4 = Idtech4Form::Quake4;
constexpr Idtech4Form QW = Idtech4Form::QuakeWars;

struct Parsed {
    bool info = false;
    RuleRows rules;
    std::vector<PlayerRow> players;
    // Stays -1 when the player parser was not run, which a real count of 0 could not tell.
    int32_t count = -1;
};

// Both parsers over one datagram, as the query runs them; `record` takes cBots and bRanked.
Parsed ParseDatagram(const uint8_t* data, size_t size, Idtech4Form form, SERVER_INFO& record)
{
    Parsed out;
    SERVER_RULES* rules = nullptr;
    const uint8_t* position = Q4_ParseInfo(rules, data, size, form);
    out.info = position != nullptr;
    out.rules = Rules(rules);
    FreeRuleList(rules);
    if (position) {
        // The position may equal the end, which means that nothing follows the pairs. The player
        // parser then gets an empty range.
        EXPECT_GE(position, data);
        EXPECT_LE(position, data + size);
        PLAYER_INFO* players = Q4_ParsePlayers(record, position, data + size, out.count, form);
        out.players = PlayerRows(players);
        FreePlayerList(players);
    }
    return out;
}

struct FixtureCase {
    const char* fixture;
    Idtech4Form form;
    bool info;
    size_t ruleCount;
    std::pair<std::string, std::string> lastRule; // checked when there are rules
    std::vector<PlayerRow> players;
    int bots;
    int ranked;
};

std::ostream& operator<<(std::ostream& out, const FixtureCase& c)
{
    return out << c.fixture << (c.form == QW ? " (Quake Wars form)" : " (Quake 4 form)");
}

class Q4ParseFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Q4ParseFixture, YieldsRulesPlayersAndFlags)
{
    const FixtureCase& c = GetParam();
    const std::vector<uint8_t> bytes = LoadHexFixture(c.fixture);
    ASSERT_FALSE(bytes.empty());
    GuardedBuffer datagram(bytes.data(), bytes.size());

    // Game 1 goes with the Quake Wars form and game 3 with Quake 4, the same pairing the
    // FormForGame test checks.
    SERVER_INFO record = ZeroRecord(c.form == QW ? 1 : 3);
    record.cBots = 9; // must be recounted, not added to
    const Parsed parsed = ParseDatagram(datagram.bytes(), datagram.size(), c.form, record);

    EXPECT_EQ(parsed.info, c.info);
    ASSERT_EQ(parsed.rules.size(), c.ruleCount);
    if (c.ruleCount) {
        EXPECT_EQ(parsed.rules.back(), c.lastRule);
    }
    EXPECT_EQ(parsed.players, c.players);
    if (c.info) {
        EXPECT_EQ(parsed.count, static_cast<int32_t>(c.players.size()));
    }
    // The marker 9 survives when there is no info reply, because the player parser is then not
    // run. Once it runs, the count restarts from 0, so a reply without bots gives 0 and not 9.
    EXPECT_EQ(record.cBots, c.info ? c.bots : 9);
    // The record starts with 0. The flag comes with the end marker, so a reply cut inside a player
    // does not get that far and leaves 0.
    EXPECT_EQ(record.bRanked, c.ranked);
}

// Rook's 200000 is 3 times 65536 plus 3392, hence 3392. 25000 and 65535 fit in 16 bits and come
// through whole.
const std::vector<PlayerRow> kQuake4Players = {
    {0, 45, 25000, "^1Dante", "ACE"},
    {1, 80, 3392, "Rook", ""},          // rate 200000: only its low 16 bits are kept
    {6, 999, 65535, "Late Joiner", "[x]"},
};
// The rate is 0 in these rows, and the last column holds PLAYER or BOT. The two BOT rows give the
// expected bot count of 2. The truncated case reuses row 0, which has to stay a non-bot for its
// expected count of 0.
const std::vector<PlayerRow> kQuakeWarsPlayers = {
    {0, 35, 0, "^2Strogg", "PLAYER"},
    {1, 0, 0, "Bot Alpha", "BOT"},
    {3, 0, 0, "Bot Beta", "BOT"},
};

INSTANTIATE_TEST_SUITE_P(
    Q4, Q4ParseFixture,
    ::testing::Values(
        FixtureCase{"q4_players.hex", Q4, true, 11, {"si_fragLimit", "50"}, kQuake4Players, 0, 0},
        FixtureCase{"etqw_bots_ranked.hex", QW, true, 10, {"si_maxPlayers", "24"},
                    kQuakeWarsPlayers, 2, 1},
        // An empty server: the end marker comes first, its ranked flag still counts.
        FixtureCase{"etqw_empty_ranked.hex", QW, true, 2, {"si_maxPlayers", "16"}, {}, 0, 1},
        FixtureCase{"q4_disconnect.hex", Q4, false, 0, {}, {}, 0, 0},
        FixtureCase{"q4_disconnect.hex", QW, false, 0, {}, {}, 0, 0},
        // Cut inside a key: the whole pairs before the cut, no players.
        FixtureCase{"q4_truncated_in_key.hex", Q4, true, 3, {"si_map", "mp/q4dm1"}, {}, 0, 0},
        // Cut inside the second player: the first one stays.
        FixtureCase{"etqw_truncated_in_player.hex", QW, true, 10, {"si_maxPlayers", "24"},
                    {kQuakeWarsPlayers[0]}, 0, 0},
        // Records are only read when the first one is client 0 or 1.
        FixtureCase{"q4_first_client_5.hex", Q4, true, 2,
                    {"si_version", "Quake4 V1.4.2 linux-x86 Oct 16 2007"}, {}, 0, 0},
        FixtureCase{"q4_oversized.hex", Q4, true, 6,
                    {std::string(3000, 'k'), std::string(3000, 'v')},
                    {{0, 10, 1, std::string(2000, 'P'), std::string(500, 'C')}}, 0, 0}),
    [](const ::testing::TestParamInfo<FixtureCase>& tested) {
        // A gtest case name may hold just letters, digits and underscores, so the part from the
        // dot on is dropped: "q4_players.hex" becomes "q4_players_q4form". The form is added
        // because q4_disconnect.hex is listed twice and gtest rejects equal names.
        std::string name = tested.param.fixture;
        name = name.substr(0, name.find('.')) + (tested.param.form == QW ? "_qwform" : "_q4form");
        return name;
    });

TEST(Q4Parse, RankedFlagIsNeverCleared)
{
    const std::vector<uint8_t> bytes = LoadHexFixture("q4_players.hex");
    SERVER_INFO record = ZeroRecord(3);
    // The parser may raise this flag but must not lower it. The same fixture leaves a 0 at 0, so a
    // 1 that survives was simply not touched.
    record.bRanked = 1;
    ParseDatagram(bytes.data(), bytes.size(), Q4, record);
    EXPECT_EQ(record.bRanked, 1);
}

TEST(Q4Parse, ReplyShorterThanItsHeaderHasNoInfo)
{
    // 24 bytes: a whole Quake 4 header but not a whole Quake Wars one.
    const std::vector<uint8_t> bytes = LoadHexFixture("q4_players.hex");
    // The Quake 4 header takes 23 bytes, so 24 leave one byte of the first key, with no zero to
    // end it.
    GuardedBuffer datagram(bytes.data(), 24);
    SERVER_RULES* rules = nullptr;
    EXPECT_EQ(Q4_ParseInfo(rules, datagram.bytes(), datagram.size(), QW), nullptr);
    EXPECT_EQ(rules, nullptr);
    // Not null: a whole header is enough to count as an info reply, even when no pair can be read.
    EXPECT_NE(Q4_ParseInfo(rules, datagram.bytes(), datagram.size(), Q4), nullptr);
    EXPECT_EQ(rules, nullptr); // a cut first key makes no node
}

// Hand-made tails after a Quake 4 header: what a pair list without a proper
// end, or with an empty key, yields.
TEST(Q4Parse, PairListEdges)
{
    // 14 counts the text without its terminator, and the 9 zeros bring the header to the 23 bytes
    // checked next. The tails below need explicit lengths too, because a std::string made from a
    // plain literal ends at the first zero.
    const std::string header = std::string("\xFF\xFFinfoResponse", 14) + std::string(9, '\0');
    ASSERT_EQ(header.size(), 23u);
    struct Case {
        const char* label;
        std::string tail;
        RuleRows rules;
        bool playersFollow; // the position returned is before the end
    };
    // A pair is taken when both its texts end in a zero, and the list ends at a pair of two empty
    // texts. In the tail with the empty key, the empty key with v and then k with w are rules, the
    // next two zeros end the list, and the byte 0x20 is left at offset 9 of 10, so players follow.
    // A single zero at the end is no end pair, but the pairs before it are kept.
    const std::vector<Case> cases = {
        {"no pairs at all", std::string("\0\0", 2), {}, false},
        {"key without value at the very end", std::string("a\0b\0key\0", 8), {{"a", "b"}}, false},
        {"value cut", std::string("a\0b\0key\0val", 11), {{"a", "b"}}, false},
        {"one zero byte left", std::string("a\0b\0\0", 5), {{"a", "b"}}, false},
        {"empty key inside the list",
         std::string("\0v\0k\0w\0\0\0\x20", 10), {{"", "v"}, {"k", "w"}}, true},
        {"empty value", std::string("k\0\0\0\0", 5), {{"k", ""}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bytes = header + c.tail;
        GuardedBuffer datagram(bytes);
        SERVER_RULES* rules = nullptr;
        const uint8_t* position = Q4_ParseInfo(rules, datagram.bytes(), datagram.size(), Q4);
        EXPECT_EQ(Rules(rules), c.rules);
        FreeRuleList(rules);
        // Even a list without a proper end gives a position, so null speaks about the header and
        // not about the state of the list.
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position < datagram.bytes() + datagram.size(), c.playersFollow);
    }
}

// Every prefix of a valid reply, placed against a guard page, parses without
// reading past its end and yields a leading part of the whole reply's result.
TEST(Q4Parse, EveryPrefixStaysInsideTheDatagram)
{
    const struct {
        const char* fixture;
        Idtech4Form form;
    } replies[] = {
        {"q4_players.hex", Q4},
        {"etqw_bots_ranked.hex", QW},
        {"etqw_empty_ranked.hex", QW},
        {"q4_oversized.hex", Q4},
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.fixture);
        const std::vector<uint8_t> bytes = LoadHexFixture(reply.fixture);
        ASSERT_FALSE(bytes.empty());
        SERVER_INFO wholeRecord = ZeroRecord(3);
        const Parsed whole = ParseDatagram(bytes.data(), bytes.size(), reply.form, wholeRecord);

        size_t lastRules = 0, lastPlayers = 0;
        // Stops one short of the full size, because the full reply is already in `whole`. Length 0
        // is included, where the buffer has no byte to read.
        for (size_t length = 0; length < bytes.size(); ++length) {
            GuardedBuffer datagram(bytes.data(), length);
            SERVER_INFO record = ZeroRecord(3);
            const Parsed part = ParseDatagram(datagram.bytes(), length, reply.form, record);

            ASSERT_LE(part.rules.size(), whole.rules.size()) << "length " << length;
            // This form of std::equal reads as many elements from the second range as the first
            // one has, so the size check above must come first and must stop the test.
            ASSERT_TRUE(std::equal(part.rules.begin(), part.rules.end(), whole.rules.begin()))
                << "length " << length;
            ASSERT_LE(part.players.size(), whole.players.size()) << "length " << length;
            ASSERT_TRUE(std::equal(part.players.begin(), part.players.end(), whole.players.begin()))
                << "length " << length;
            // A longer prefix never loses what a shorter one had.
            ASSERT_GE(part.rules.size(), lastRules) << "length " << length;
            ASSERT_GE(part.players.size(), lastPlayers) << "length " << length;
            lastRules = part.rules.size();
            lastPlayers = part.players.size();
            ASSERT_LE(record.cBots, wholeRecord.cBots) << "length " << length;
        }
        // The longest prefix lacks just the last byte, which lies behind the rule list in these
        // replies, so no rule may be missing.
        EXPECT_EQ(lastRules, whole.rules.size());
    }
}

TEST(Q4Parse, FormForGame)
{
    EXPECT_EQ(Idtech4FormForGame(1), QW);
    EXPECT_EQ(Idtech4FormForGame(3), Q4);
}

TEST(Q4Parse, RequestBytes)
{
    // Written out byte by byte instead of derived from Q4_REQUEST. The vectors are compared with
    // their sizes, so a missing or extra trailing zero fails too.
    const uint8_t expected[] = {0xFF, 0xFF, 'g', 'e', 't', 'I', 'n', 'f', 'o', 0, 1, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(Q4_REQUEST, Q4_REQUEST + Q4_REQUEST_SIZE),
              std::vector<uint8_t>(expected, expected + sizeof(expected)));
}

// ---- Filling the record from a parsed reply ----

struct RecordFields {
    std::string serverName;
    std::string mapName;
    std::string mod;
    uint16_t modFlag;
    std::string gameTypeText;
    uint16_t gameType;
    // Held as int because the record's flags are 8 bits wide and a stream would print them as
    // characters.
    int pure, punkBuster, needPass, privateClients;
    int32_t maxPlayers;
    int32_t players;
    bool operator==(const RecordFields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RecordFields& f)
{
    return out << "{\"" << f.serverName << "\", map \"" << f.mapName << "\", mod \"" << f.mod
               << "\" " << f.modFlag << ", type \"" << f.gameTypeText << "\" " << f.gameType
               << ", pure " << f.pure << ", pb " << f.punkBuster << ", pass " << f.needPass
               << ", private " << f.privateClients << ", max " << f.maxPlayers << ", players "
               << f.players << "}";
}

RecordFields Fields(const SERVER_INFO& r)
{
    return {r.szServerName, r.szMapName, r.szMod, r.wModFlag, r.szGameType, r.wGameType,
            r.bPure, r.bPunkBuster, r.bNeedPass, r.cPrivateClients, r.nMaxPlayers, r.nPlayers};
}

RecordFields ApplyFixture(const char* fixture, int game)
{
    const std::vector<uint8_t> bytes = LoadHexFixture(fixture);
    const Idtech4Form form = Idtech4FormForGame(game);
    SERVER_INFO record = ZeroRecord(game);
    record.bNew = 1;
    SERVER_RULES* rules = nullptr;
    // The position is handed on unchecked, so this helper is for fixtures that hold an info reply.
    const uint8_t* position = Q4_ParseInfo(rules, bytes.data(), bytes.size(), form);
    int32_t count = 0;
    PLAYER_INFO* players = Q4_ParsePlayers(record, position, bytes.data() + bytes.size(), count, form);
    Q4_ApplyInfo(record, rules, count);
    EXPECT_EQ(record.bNew, 0);
    EXPECT_EQ(record.bAnswered, 1);
    FreeRuleList(rules);
    FreePlayerList(players);
    return Fields(record);
}

TEST(Q4Apply, FixturesFillTheRecord)
{
    // si_maxPlayers 16 with si_privatePlayers 4: the private slots are not subtracted.
    EXPECT_EQ(ApplyFixture("q4_players.hex", 3),
              (RecordFields{"^1Valtorin ^7Arena", "q4dm1", "q4mp", 0, "Team DM", 8, 1, 1, 0, 4, 16, 3}));
    // si_rules "sdGameRulesStopWatch" -> "StopWatch", flag 2; the map path becomes "area22".
    EXPECT_EQ(ApplyFixture("etqw_bots_ranked.hex", 1),
              (RecordFields{"Valtorin ETQW", "area22", "baseETQW-1", 1, "StopWatch", 2, 1, 1, 1, 2, 24, 3}));
    // Overlong texts are cut to their fields; a 39-character map path with no dot keeps
    // what follows its first "/".
    EXPECT_EQ(ApplyFixture("q4_oversized.hex", 3),
              (RecordFields{std::string(99, 'N'), std::string(34, 'm'), std::string(17, 'g'), 0,
                            std::string(14, 'T'), 0, 0, 0, 0, 0, 0, 1}));
}

// One rule list per row, applied to a record whose fields hold markers.
TEST(Q4Apply, KeysAndTheirFallbacks)
{
    struct Case {
        const char* label;
        int game;
        RuleRows rules;
        RecordFields expected;
    };
    // What a record looks like when no key touched it (nPlayers comes from the parse).
    const RecordFields untouched{"old", "oldmap", "oldmod", 77, "oldtype", 99, 5, 5, 5, 5, 50, 0};
    // Starts from the untouched fields and changes what the row names, so a key that also altered
    // some other field would fail the comparison.
    auto with = [&](auto change) {
        RecordFields f = untouched;
        change(f);
        return f;
    };
    // The map rows show the path rule: without a slash the text is kept whole; with one, it is cut
    // at the dot and then loses what stands up to the first slash. So maps/area22.entities becomes
    // maps/area22 and then area22, while maps/mp/q4dm1.map keeps mp/q4dm1. In v1.2/x the slash is
    // gone after the cut, which leaves v1.
    const std::vector<Case> cases = {
        {"no keys", 1, {}, untouched},
        {"si_gametype wins over si_rules", 1,
         {{"si_rules", "sdGameRulesObjective"}, {"si_gametype", "Campaign"}},
         with([](RecordFields& f) { f.gameTypeText = "Campaign"; f.gameType = 32; })},
        {"si_rules of only the class prefix", 1, {{"si_rules", "sdGameRules"}},
         with([](RecordFields& f) { f.gameTypeText = "Unknown"; f.gameType = 32; })},
        {"si_rules objective", 1, {{"si_rules", "sdGameRulesObjective"}},
         with([](RecordFields& f) { f.gameTypeText = "Objective"; f.gameType = 16; })},
        {"si_rules longer than the field", 1, {{"si_rules", "sdGameRulesABCDEFGHIJKLMNOP"}},
         with([](RecordFields& f) { f.gameTypeText = "ABCDEFGHIJKLMN"; f.gameType = 0; })},
        {"Quake 4 game type by name", 3, {{"si_gametype", "Arena CTF"}},
         with([](RecordFields& f) { f.gameTypeText = "Arena CTF"; f.gameType = 64; })},
        {"first anti-cheat key wins", 1,
         {{"sv_punkbuster", "1"}, {"net_serverPunkbusterEnabled", "0"}},
         with([](RecordFields& f) { f.punkBuster = 0; })},
        {"fallback keys", 1,
         {{"sv_punkbuster", "1"}, {"si_needPass", "1"}, {"si_privateClients", "3"}},
         with([](RecordFields& f) { f.punkBuster = 1; f.needPass = 1; f.privateClients = 3; })},
        {"first password and private keys win", 3,
         {{"si_needPass", "1"}, {"si_usepass", "0"}, {"si_privateClients", "3"},
          {"si_privatePlayers", "6"}},
         with([](RecordFields& f) { f.needPass = 0; f.privateClients = 6; })},
        {"decimal values keep their low byte", 3,
         {{"si_pure", " 257x"}, {"si_usepass", "256"}, {"si_maxPlayers", "-3"}},
         with([](RecordFields& f) { f.pure = 1; f.needPass = 0; f.maxPlayers = -3; })},
        {"mod flag", 1, {{"gamename", "ETQWPro-1"}},
         with([](RecordFields& f) { f.mod = "ETQWPro-1"; f.modFlag = 2; })},
        {"map path with folder and extension", 1, {{"si_map", "maps/area22.entities"}},
         with([](RecordFields& f) { f.mapName = "area22"; })},
        {"map path without extension", 3, {{"si_map", "mp/q4dm1"}},
         with([](RecordFields& f) { f.mapName = "q4dm1"; })},
        {"map with extension only", 3, {{"si_map", "q4dm1.map"}},
         with([](RecordFields& f) { f.mapName = "q4dm1.map"; })},
        {"map with a slash only after the dot", 3, {{"si_map", "v1.2/x"}},
         with([](RecordFields& f) { f.mapName = "v1"; })},
        {"map with two folders", 3, {{"si_map", "maps/mp/q4dm1.map"}},
         with([](RecordFields& f) { f.mapName = "mp/q4dm1"; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SERVER_INFO record = ZeroRecord(c.game);
        CopyText(record.szServerName, untouched.serverName);
        CopyText(record.szMapName, untouched.mapName);
        CopyText(record.szMod, untouched.mod);
        record.wModFlag = untouched.modFlag;
        CopyText(record.szGameType, untouched.gameTypeText);
        record.wGameType = untouched.gameType;
        record.bPure = record.bPunkBuster = record.bNeedPass = 5;
        record.cPrivateClients = 5;
        record.nMaxPlayers = 50;
        // 12 goes in and 0 is expected even in the row without keys: the count passed to
        // Q4_ApplyInfo replaces it whatever the rules hold.
        record.nPlayers = 12;

        SERVER_RULES* rules = nullptr;
        // Points at the link to fill next, so the nodes keep the row's order. The rows on
        // competing keys list the losing key first, which shows that the choice goes by key and
        // not by position.
        SERVER_RULES** tail = &rules;
        for (const auto& [key, value] : c.rules) {
            *tail = NewRuleNode(key.c_str(), value.c_str());
            tail = &(*tail)->pNext;
        }
        // Numbers are read as atoi does it: leading blanks are skipped and reading stops at the
        // first character that is no digit. " 257x" gives 257, whose low byte is 1, and 256 gives
        // 0. nMaxPlayers is 32 bits wide and keeps -3.
        Q4_ApplyInfo(record, rules, 0);
        FreeRuleList(rules);
        EXPECT_EQ(Fields(record), c.expected);
    }
}

} // namespace
