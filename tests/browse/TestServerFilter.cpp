/*
 * Checks which server records the filter lets through. IsServerVisible judges one record against a
 * SERVER_FILTER, made either by ServerFilterOf from a game entry and settings passed in, or by
 * TakeServerFilter from a game's index, which also carries the current country selection. The
 * switch cases use the first way on local copies, so the globals stay as they are. The country
 * tests use the second and must set the selection before the filter is taken, because a filter
 * keeps the selection it was made with.
 */
#include "BrowseTestKit.h"

#include "browse/ServerFilter.h"
#include "core/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using ServerFilterTest = BrowseTest;

// One row of the switch table: change edits copies of the record, the game entry and the program
// settings, and visible is the answer expected from the filter made afterwards.
struct FilterCase {
    const char* name;
    // Takes all three objects because a rule may need more than one of them: the offline switch is
    // in GAME_INFO, the ping limit in APP_SETTINGS and the ping itself in SERVER_INFO.
    std::function<void(SERVER_INFO&, GAME_INFO&, APP_SETTINGS&)> change;
    // False as soon as one rule hides the record, since the rules add up: VIEW_JOINED |
    // VIEW_FAVOURITES_OPEN asks for a join and an open favourite, so an open favourite with
    // cJoinCount 0 is hidden.
    bool visible;
};

// The first case proves that the unchanged record is visible, so a later expected false comes from
// that case's own change. Pairs on both sides of a limit fix the comparison: with a limit of 100,
// a ping of 100 is shown and 101 is hidden; with a minimum of 4, 3 players are hidden and 4 are
// shown; 4 failures are shown and 5 are hidden, unless the record is a favourite.
TEST_F(ServerFilterTest, EachSwitchHidesExactlyItsRecords)
{
    using R = SERVER_INFO;
    using G = GAME_INFO;
    using S = APP_SETTINGS;
    // Signs matter. The ping limit and the player minimum compare unsigned, so -1 is above a limit
    // of 100 and above a minimum of 4; the full and bot rules compare signed, so -1 is neither
    // full nor a bot. Full means that the players reach public plus private slots: 10 + 2 slots
    // with 11 players may still have a public one free, with 12 they cannot. For GAME_Q4
    // nMaxPlayers already includes the private slots, so 12 with 2 private is full at 12.
    const std::vector<FilterCase> cases = {
        {"base record", [](R&, G&, S&) {}, true},

        // Unanswered servers.
        {"offline hidden by switch", [](R& r, G& g, S&) { g.FilterHideOffline = 1; r.dwPing = PING_NO_ANSWER; }, false},
        {"answered 9998 kept by offline switch", [](R& r, G& g, S&) { g.FilterHideOffline = 1; r.dwPing = 9998; }, true},
        {"offline shown under the default ping limit", [](R& r, G&, S& s) { s.Ping = 9999; r.dwPing = PING_NO_ANSWER; }, true},

        // Response-time limit.
        {"ping equal to limit shown", [](R& r, G&, S& s) { s.Ping = 100; r.dwPing = 100; }, true},
        {"ping above limit hidden", [](R& r, G&, S& s) { s.Ping = 100; r.dwPing = 101; }, false},
        {"offline hidden by a lower limit", [](R& r, G&, S& s) { s.Ping = 500; r.dwPing = PING_NO_ANSWER; }, false},
        {"limit 0 means none", [](R& r, G&, S& s) { s.Ping = 0; r.dwPing = 50000; }, true},
        {"negative ping compares as huge", [](R& r, G&, S& s) { s.Ping = 100; r.dwPing = -1; }, false},

        // Empty and full.
        {"empty hidden", [](R& r, G& g, S&) { g.FilterHideEmpty = 1; r.nPlayers = 0; }, false},
        {"one player kept by empty switch", [](R& r, G& g, S&) { g.FilterHideEmpty = 1; r.nPlayers = 1; }, true},
        {"empty shown without switch", [](R& r, G&, S&) { r.nPlayers = 0; }, true},
        {"full hidden", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.nPlayers = 16; }, false},
        {"overfull hidden", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.nPlayers = 17; }, false},
        {"one slot free shown", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.nPlayers = 15; }, true},
        {"no slots no players counts as full", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.nPlayers = 0; r.nMaxPlayers = 0; }, false},
        {"full compares signed", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.nPlayers = -1; }, true},
        {"full shown without switch", [](R& r, G&, S&) { r.nPlayers = 16; }, true},
        // 10 public and 2 private slots: 11 players may leave a public slot free.
        {"public slot may be free", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.nMaxPlayers = 10; r.cPrivateClients = 2; r.nPlayers = 11; }, true},
        {"public slots surely taken", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.nMaxPlayers = 10; r.cPrivateClients = 2; r.nPlayers = 12; }, false},
        {"public slots free beside empty private ones", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.nMaxPlayers = 10; r.cPrivateClients = 2; r.nPlayers = 9; }, true},
        {"idTech 4 counts private among its slots", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.cGameIndex = GAME_Q4; r.nMaxPlayers = 12; r.cPrivateClients = 2; r.nPlayers = 12; }, false},
        {"idTech 4 public slot may be free", [](R& r, G& g, S&) { g.FilterHideFull = 1; r.cGameIndex = GAME_Q4; r.nMaxPlayers = 12; r.cPrivateClients = 2; r.nPlayers = 11; }, true},

        // Program-wide player limits.
        {"below minimum hidden", [](R& r, G&, S& s) { s.NumMinPlayersActive = 1; s.NumMinPlayers = 4; r.nPlayers = 3; }, false},
        {"at minimum shown", [](R& r, G&, S& s) { s.NumMinPlayersActive = 1; s.NumMinPlayers = 4; r.nPlayers = 4; }, true},
        {"minimum 0 hides nothing", [](R& r, G&, S& s) { s.NumMinPlayersActive = 1; s.NumMinPlayers = 0; r.nPlayers = 0; }, true},
        {"minimum inactive", [](R& r, G&, S& s) { s.NumMinPlayersActive = 0; s.NumMinPlayers = 10; r.nPlayers = 0; }, true},
        {"minimum compares unsigned", [](R& r, G&, S& s) { s.NumMinPlayersActive = 1; s.NumMinPlayers = 4; r.nPlayers = -1; }, true},
        {"above maximum hidden", [](R& r, G&, S& s) { s.NumMaxPlayersActive = 1; s.NumMaxPlayers = 8; r.nPlayers = 9; }, false},
        {"at maximum shown", [](R& r, G&, S& s) { s.NumMaxPlayersActive = 1; s.NumMaxPlayers = 8; r.nPlayers = 8; }, true},
        {"maximum 0 hides one player", [](R& r, G&, S& s) { s.NumMaxPlayersActive = 1; s.NumMaxPlayers = 0; r.nPlayers = 1; }, false},
        {"maximum 0 keeps empty", [](R& r, G&, S& s) { s.NumMaxPlayersActive = 1; s.NumMaxPlayers = 0; r.nPlayers = 0; }, true},
        {"maximum inactive", [](R& r, G&, S& s) { s.NumMaxPlayersActive = 0; s.NumMaxPlayers = 0; r.nPlayers = 5; }, true},

        // Bots, ranked, pure.
        {"bots hidden", [](R& r, G& g, S&) { g.FilterHideBots = 1; r.cBots = 1; }, false},
        {"no bots shown", [](R& r, G& g, S&) { g.FilterHideBots = 1; r.cBots = 0; }, true},
        {"negative bot count is no bots", [](R& r, G& g, S&) { g.FilterHideBots = 1; r.cBots = -1; }, true},
        {"bots shown without switch", [](R& r, G&, S&) { r.cBots = 3; }, true},
        {"unranked ETQW hidden", [](R& r, G& g, S&) { g.FilterRanked = 1; r.cGameIndex = GAME_ETQW; r.bRanked = 0; }, false},
        {"ranked ETQW shown", [](R& r, G& g, S&) { g.FilterRanked = 1; r.cGameIndex = GAME_ETQW; r.bRanked = 1; }, true},
        {"ranked switch ignores other games", [](R& r, G& g, S&) { g.FilterRanked = 1; r.cGameIndex = GAME_Q3; r.bRanked = 0; }, true},
        {"ranked switch ignores ET", [](R& r, G& g, S&) { g.FilterRanked = 1; r.cGameIndex = GAME_ET; r.bRanked = 0; }, true},
        {"unpure hidden", [](R& r, G& g, S&) { g.FilterPure = 1; r.bPure = 0; }, false},
        {"unpure shown without switch", [](R& r, G&, S&) { r.bPure = 0; }, true},
        {"pure unknown shown by pure switch", [](R& r, G& g, S&) { g.FilterPure = 1; r.bPure = PURE_UNKNOWN; }, true},

        // Unreachable servers.
        {"five failures hidden", [](R& r, G&, S&) { r.cFailures = 5; }, false},
        {"four failures shown", [](R& r, G&, S&) { r.cFailures = 4; }, true},
        {"many failures hidden", [](R& r, G&, S&) { r.cFailures = 127; }, false},
        {"favourite kept despite failures", [](R& r, G&, S&) { r.cFailures = 5; r.bFavorite = 1; }, true},

        // View modes.
        {"joined view hides never joined", [](R& r, G& g, S&) { g.ViewFlags = VIEW_JOINED; r.cJoinCount = 0; }, false},
        {"joined view shows joined", [](R& r, G& g, S&) { g.ViewFlags = VIEW_JOINED; r.cJoinCount = 1; }, true},
        {"open favourites hide non-favourite", [](R& r, G& g, S&) { g.ViewFlags = VIEW_FAVOURITES_OPEN; r.bFavorite = 0; }, false},
        {"open favourites hide private favourite", [](R& r, G& g, S&) { g.ViewFlags = VIEW_FAVOURITES_OPEN; r.bFavorite = 1; r.bNeedPass = 1; }, false},
        {"open favourites show open favourite", [](R& r, G& g, S&) { g.ViewFlags = VIEW_FAVOURITES_OPEN; r.bFavorite = 1; r.bNeedPass = 0; }, true},
        {"private favourites show private favourite", [](R& r, G& g, S&) { g.ViewFlags = VIEW_FAVOURITES_PRIVATE; r.bFavorite = 1; r.bNeedPass = 1; }, true},
        {"private favourites hide open favourite", [](R& r, G& g, S&) { g.ViewFlags = VIEW_FAVOURITES_PRIVATE; r.bFavorite = 1; r.bNeedPass = 0; }, false},
        {"private favourites hide private non-favourite", [](R& r, G& g, S&) { g.ViewFlags = VIEW_FAVOURITES_PRIVATE; r.bFavorite = 0; r.bNeedPass = 1; }, false},
        {"joined and open favourites both apply", [](R& r, G& g, S&) { g.ViewFlags = VIEW_JOINED | VIEW_FAVOURITES_OPEN; r.bFavorite = 1; r.cJoinCount = 0; }, false},
        {"failures hide in favourites view too", [](R& r, G& g, S&) { g.ViewFlags = VIEW_FAVOURITES_OPEN; r.bFavorite = 0; r.cFailures = 5; }, false},
        {"failed favourite stays in favourites view", [](R& r, G& g, S&) { g.ViewFlags = VIEW_FAVOURITES_OPEN; r.bFavorite = 1; r.cFailures = 9; }, true},

        // PunkBuster and passwords.
        {"no PunkBuster hidden", [](R& r, G& g, S&) { g.FilterPunkbuster = 1; r.bPunkBuster = 0; }, false},
        {"no PunkBuster shown without switch", [](R& r, G&, S&) { r.bPunkBuster = 0; }, true},
        {"private hidden by no-private", [](R& r, G& g, S&) { g.FilterNoPrivate = 1; r.bNeedPass = 1; }, false},
        {"open kept by no-private", [](R& r, G& g, S&) { g.FilterNoPrivate = 1; r.bNeedPass = 0; }, true},
        {"open hidden by only-private", [](R& r, G& g, S&) { g.FilterOnlyPrivate = 1; r.bNeedPass = 0; }, false},
        {"private kept by only-private", [](R& r, G& g, S&) { g.FilterOnlyPrivate = 1; r.bNeedPass = 1; }, true},
        {"private shown without switches", [](R& r, G&, S&) { r.bNeedPass = 1; }, true},

        // Game-type mask (bits 0..15).
        {"game type in mask shown", [](R& r, G& g, S&) { g.FilterGameType = 0x6; r.wGameType = 0x4; }, true},
        {"game type outside mask hidden", [](R& r, G& g, S&) { g.FilterGameType = 0x6; r.wGameType = 0x1; }, false},
        {"game type 0 hidden by a mask", [](R& r, G& g, S&) { g.FilterGameType = 0x6; r.wGameType = 0; }, false},
        {"game type bit 15 counts", [](R& r, G& g, S&) { g.FilterGameType = 0x18000; r.wGameType = 0x8000; }, true},
        {"game type mask above bit 15 hides all", [](R& r, G& g, S&) { g.FilterGameType = 0x10000; r.wGameType = 0xFFFF; }, false},
        {"game type mask 0 means none", [](R& r, G& g, S&) { g.FilterGameType = 0; r.wGameType = 0; }, true},

        // Mod mask (bits 0..7).
        {"mod in mask shown", [](R& r, G& g, S&) { g.FilterMod = 0x3; r.wModFlag = 0x2; }, true},
        {"mod outside mask hidden", [](R& r, G& g, S&) { g.FilterMod = 0x1; r.wModFlag = 0x2; }, false},
        {"mod bit 7 counts", [](R& r, G& g, S&) { g.FilterMod = 0x80; r.wModFlag = 0x80; }, true},
        {"mod bits above 7 ignored", [](R& r, G& g, S&) { g.FilterMod = 0x100; r.wModFlag = 0x100; }, false},
        {"mod bits above 7 ignored beside a low bit", [](R& r, G& g, S&) { g.FilterMod = 0x101; r.wModFlag = 0x101; }, true},
        {"mod mask 0 means none", [](R& r, G& g, S&) { g.FilterMod = 0; r.wModFlag = 0; }, true},
    };

    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case: a change left in GameTable or AppSettings would carry over
        // into the cases after it.
        SERVER_INFO record = ShownRecord(GAME_Q3);
        GAME_INFO game = GameTable[GAME_Q3];
        APP_SETTINGS settings = AppSettings;
        c.change(record, game, settings);
        // The two masks let a record pass when it shares a bit with them: 0x6 passes type 0x4 and
        // hides 0x1. A mask of 0 means no filter, but that is judged on the whole mask: 0x10000
        // for game types and 0x100 for mods count as set, yet have no bit that can match, so they
        // hide the record. 0x101 works through its bit 0.
        EXPECT_EQ(IsServerVisible(record, ServerFilterOf(game, settings)), c.visible);
    }
}

TEST_F(ServerFilterTest, CountrySelectionMatchesCodesIgnoringCase)
{
    // The filter is taken after each change of the selection: it keeps the one it was made with.
    auto visibleWithCode = [](const char* code) {
        SERVER_INFO record = ShownRecord(GAME_Q3);
        // Only the code is changed in a record that is otherwise shown, so the country rule alone
        // decides the answer.
        CopyText(record.szCountryCode, code);
        return IsServerVisible(record, TakeServerFilter(GAME_Q3));
    };

    struct CountryCase {
        std::vector<std::string> selection;
        const char* code;
        bool visible;
    };
    // An empty selection lets every code through, the empty one too; once codes are chosen, a
    // record without a code is hidden. Codes match whole and not by prefix: "SE" and "SEX" do not
    // match either way round. Only the selection is cut: "SWEDEN" is kept as "SWE", so a record
    // with "swe" matches while one with "SWEDEN" does not.
    const std::vector<CountryCase> cases = {
        {{}, "SE", true},
        {{}, "", true},
        {{"SE"}, "SE", true},
        {{"SE"}, "se", true},
        {{"se"}, "Se", true},
        {{"SE"}, "DE", false},
        {{"SE"}, "", false},
        {{"SE"}, "SEX", false},
        {{"SEX"}, "SE", false},
        {{"DE", "us", "FR"}, "US", true},
        {{"DE", "us", "FR"}, "fr", true},
        {{"DE", "us", "FR"}, "SE", false},
        {{"SWEDEN"}, "swe", true},   // selected codes are cut to three characters
        {{"SWEDEN"}, "SWEDEN", false},
    };
    for (const CountryCase& c : cases) {
        // Text for the trace only: {"DE", "us", "FR"} is shown as {DE,us,FR,}.
        std::string selection;
        for (const std::string& code : c.selection)
            selection += code + ",";
        SCOPED_TRACE("selection {" + selection + "} code \"" + c.code + "\"");
        // Replaces the earlier selection and does not add to it: "SE" is hidden under {"DE", "us",
        // "FR"} although cases before had chosen it.
        SetCountrySelection(c.selection);
        EXPECT_EQ(visibleWithCode(c.code), c.visible);
    }

    // A record hidden by a switch stays hidden whatever its country.
    SetCountrySelection({"SE"});
    SERVER_INFO failed = ShownRecord(GAME_Q3);
    failed.cFailures = UNREACHABLE_FAILURES;
    EXPECT_FALSE(IsServerVisible(failed, TakeServerFilter(GAME_Q3)));

    // Clearing the selection shows every country again, but not to a filter made before.
    const SERVER_FILTER madeBefore = TakeServerFilter(GAME_Q3);
    // An empty list turns the country rule off; it does not mean that no country is allowed.
    SetCountrySelection({});
    EXPECT_TRUE(CountrySelection().empty());
    EXPECT_TRUE(visibleWithCode("DE"));
    SERVER_INFO german = ShownRecord(GAME_Q3);
    CopyText(german.szCountryCode, "DE");
    // A new filter has just shown the same code, while madeBefore still holds {"SE"}: a caller has
    // to take a new filter after the selection changes.
    EXPECT_FALSE(IsServerVisible(german, madeBefore));
}

TEST_F(ServerFilterTest, CountrySelectionReadsBackCutCodes)
{
    // Codes come back in the order given and in their own letter case, since case is ignored at
    // the match and not when storing; "LONGER" keeps its first three letters, "LON".
    SetCountrySelection({"se", "GBR", "LONGER"});
    EXPECT_EQ(CountrySelection(), (std::vector<std::string>{"se", "GBR", "LON"}));
}

} // namespace
