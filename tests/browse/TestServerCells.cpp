/*
 * Checks what a cell of the server list shows: text, picture, country flag, players bar and
 * colours. The text and picture cases change a copy of CellRecord and pass it straight to
 * ServerCell with a row, a column and the game of the list. GetServerCell has its own test, since
 * it first finds the record through g_currentGame and that game's visible list. Tests that depend
 * on AppSettings or g_currentGame set them first.
 */
#include "BrowseTestKit.h"

#include "browse/ListColours.h"
#include "browse/ServerCells.h"
#include "core/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class ServerCellTest : public BrowseTest {
protected:
    static SERVER_INFO CellRecord();
};

// The record every cell case starts from; each case changes what it needs.
SERVER_INFO ServerCellTest::CellRecord()
{
    // ShownRecord supplies what is not set here, such as the PunkBuster and ranked marks that the
    // first cases of EachColumnShowsItsTextAndPicture expect.
    SERVER_INFO r = ShownRecord(GAME_Q3);
    r.bAnswered = 1;
    CopyText(r.szServerName, "^1Red^7Server");
    CopyText(r.szAddress, "q3.example.org");
    r.nPort = 27961;
    CopyText(r.szMapName, "q3dm17");
    CopyText(r.szMod, "osp");
    r.nPlayers = 4;
    r.nMaxPlayers = 16;
    r.cPrivateClients = 2;
    r.cBots = -1;
    CopyText(r.szCountry, "Sweden");
    CopyText(r.szCountryCode, "se");
    r.dwPing = 48;
    r.wGameType = 8;
    return r;
}

// One cell to check: change is applied to a fresh CellRecord before the cell is made, and -1 in
// image or flag means none.
struct CellCase {
    const char* what;
    int column;
    std::function<void(SERVER_INFO&)> change;
    std::string text;
    int image;
    int flag;
};

TEST_F(ServerCellTest, EachColumnShowsItsTextAndPicture)
{
    AppSettings.ShortCountryNameEnable = 0;
    const int q3Icon = GameIconIndex(GAME_Q3);
    // The unknown code "xx" and an empty code both lead to 175, so a country cell still gets a
    // flag when its code matches nothing.
    const int seFlag = 142, zzFlag = 175;
    const auto same = [](SERVER_INFO&) {};
    // The players text is players/all slots+(private)+Bots[bots]. With 16 public and 2 private
    // slots, 4 players give 4/18 and 20 are cut to 18/18; a GAME_Q4 record's 16 already includes
    // the private ones, so it gives 4/16. The bot count is printed as it is, -1 included. A game
    // type sent as text wins over the name found from wGameType.
    const CellCase cases[] = {
        {"punkbuster", 0, same, "", SERVER_IMAGE_PUNKBUSTER, -1},
        {"no punkbuster", 0, [](SERVER_INFO& r) { r.bPunkBuster = 0; }, "", -1, -1},
        {"open", 1, same, "", -1, -1},
        {"password", 1, [](SERVER_INFO& r) { r.bNeedPass = 1; }, "", SERVER_IMAGE_PASSWORD, -1},
        {"ranked", 2, same, "", SERVER_IMAGE_RANKED, -1},
        {"unranked", 2, [](SERVER_INFO& r) { r.bRanked = 0; }, "", -1, -1},
        {"name", 3, same, "RedServer", q3Icon, -1},
        {"favourite", 3, [](SERVER_INFO& r) { r.bFavorite = 1; }, "RedServer", SERVER_IMAGE_FAVOURITE, -1},
        {"type by flag", 4, same, "Team Deathmatch", -1, -1},
        {"type unknown", 4, [](SERVER_INFO& r) { r.wGameType = 0x4000; }, "Unknown", -1, -1},
        {"type sent", 4, [](SERVER_INFO& r) { CopyText(r.szGameType, "instagib"); }, "instagib", -1, -1},
        {"map", 5, same, "q3dm17", -1, -1},
        {"mod", 6, same, "osp", -1, -1},
        {"players over all slots", 7, same, "4/18+(2)+Bots[-1]", -1, -1},
        {"players in private slots", 7, [](SERVER_INFO& r) { r.nPlayers = 11; r.nMaxPlayers = 10; },
         "11/12+(2)+Bots[-1]", -1, -1},
        {"never above all slots", 7, [](SERVER_INFO& r) { r.nPlayers = 20; }, "18/18+(2)+Bots[-1]", -1, -1},
        {"idTech 4 reports all slots", 7, [](SERVER_INFO& r) { r.cGameIndex = GAME_Q4; },
         "4/16+(2)+Bots[-1]", -1, -1},
        {"country", 8, same, "Sweden", -1, seFlag},
        {"unknown code", 8, [](SERVER_INFO& r) { CopyText(r.szCountryCode, "xx"); }, "Sweden", -1, zzFlag},
        {"empty code", 8, [](SERVER_INFO& r) { r.szCountryCode[0] = '\0'; }, "Sweden", -1, zzFlag},
        {"ping", 9, same, "48", -1, -1},
        {"no answer", 9, [](SERVER_INFO& r) { r.dwPing = PING_NO_ANSWER; }, "9999", -1, -1},
        {"address", 10, same, "q3.example.org:27961", -1, -1},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        SERVER_INFO r = CellRecord();
        c.change(r);
        // The list's game stays GAME_Q3 even for the GAME_Q4 case, so the slot rule must follow
        // the record's own cGameIndex.
        const SERVER_CELL cell = ServerCell(r, 1, c.column, GAME_Q3);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.image, c.image);
        EXPECT_EQ(cell.flag, c.flag);
        // A negative barPercent means no bar: only the players column may give zero or more.
        EXPECT_EQ(cell.barPercent >= 0, c.column == SERVER_COLUMN_PLAYERS);
    }
}

TEST_F(ServerCellTest, CountryCellShowsTheCodeWhenShortNamesAreOn)
{
    AppSettings.ShortCountryNameEnable = 1;
    EXPECT_EQ(ServerCell(CellRecord(), 0, SERVER_COLUMN_COUNTRY, GAME_Q3).text, "se");
    AppSettings.ShortCountryNameEnable = 0;
    EXPECT_EQ(ServerCell(CellRecord(), 0, SERVER_COLUMN_COUNTRY, GAME_Q3).text, "Sweden");
}

TEST_F(ServerCellTest, RowsAreAnsweredFromTheVisibleListOfTheCurrentGame)
{
    g_currentGame = GAME_Q3;
    for (uint32_t i = 0; i < 2; ++i) {
        SERVER_INFO r = CellRecord();
        r.dwPing = static_cast<int32_t>(10 + i);
        Add(GAME_Q3, r, i);
    }
    // Row 0 shows record 1 and row 1 shows record 0, so pings 11 and 10 prove that rows go through
    // the visible list and not straight to the records.
    SetVisible(GAME_Q3, {1, 0});

    SERVER_CELL cell;
    ASSERT_TRUE(GetServerCell(0, SERVER_COLUMN_PING, cell));
    EXPECT_EQ(cell.text, "11");
    ASSERT_TRUE(GetServerCell(1, SERVER_COLUMN_PING, cell));
    EXPECT_EQ(cell.text, "10");
    EXPECT_FALSE(cell.background.has_value()) << "odd rows keep the window colour";

    // A marker text: a refused row must leave the caller's cell as it was.
    cell.text = "untouched";
    EXPECT_FALSE(GetServerCell(2, SERVER_COLUMN_PING, cell)) << "row n of a list of n entries";
    EXPECT_FALSE(GetServerCell(-1, SERVER_COLUMN_PING, cell));
    EXPECT_EQ(cell.text, "untouched");

    g_currentGame = GAME_ET; // its list is empty
    EXPECT_FALSE(GetServerCell(0, SERVER_COLUMN_PING, cell));
}

TEST_F(ServerCellTest, EvenRowsAreShadedAndTextColourFollowsTheAnswer)
{
    EXPECT_EQ(ListRowBackground(0), LIST_ROW_SHADE);
    EXPECT_EQ(ListRowBackground(4), (LIST_COLOUR{202, 221, 250}));
    EXPECT_FALSE(ListRowBackground(1).has_value());
    EXPECT_FALSE(ListRowBackground(7).has_value());

    struct TextColourCase {
        uint8_t answered;
        int32_t ping;
        LIST_COLOUR colour;
    };
    const TextColourCase cases[] = {
        {1, 48, {0, 0, 0}},
        {0, 48, {140, 140, 140}},
        {1, PING_NO_ANSWER, {255, 0, 0}},
        {0, PING_NO_ANSWER, {255, 0, 0}}, // red wins over grey
    };
    for (const TextColourCase& c : cases) {
        SERVER_INFO r = CellRecord();
        r.bAnswered = c.answered;
        r.dwPing = c.ping;
        EXPECT_EQ(ServerTextColour(r), c.colour) << int(c.answered) << " " << c.ping;
        // Every cell of the row carries it, the country cell included.
        EXPECT_EQ(ServerCell(r, 0, SERVER_COLUMN_COUNTRY, GAME_Q3).textColour, c.colour);
    }
    EXPECT_EQ(ServerCell(CellRecord(), 2, SERVER_COLUMN_NAME, GAME_Q3).background, LIST_ROW_SHADE);
}

TEST_F(ServerCellTest, PlayersBarFillsByPlayersOverAllSlots)
{
    struct BarCase {
        int32_t players;
        int32_t slots;
        double percent;
    };
    // Percent is players * 100 / slots, kept within 0 to 100. Zero slots cannot be divided by, so
    // there the player count alone decides between full and empty.
    const BarCase cases[] = {
        {4, 16, 25.0}, {16, 16, 100.0}, {20, 16, 100.0}, // more players than slots: clamped
        {1, 0, 100.0},                                    // no public slots but players: full
        {0, 0, 0.0},                                      // neither: empty
        {-3, 16, 0.0},
    };
    for (const BarCase& c : cases)
        EXPECT_DOUBLE_EQ(PlayersBarPercent(c.players, c.slots), c.percent) << c.players << "/" << c.slots;

    // The frame comes off before the percentage is taken: (92 - 2) * 50% = 45, and (13 - 2) * 50%
    // = 5.5 becomes 5. A width of 1 leaves -1 and must yield 0.
    EXPECT_EQ(PlayersBarFilledWidth(92, 50.0), 45); // the frame's two pixels are not filled
    EXPECT_EQ(PlayersBarFilledWidth(92, 100.0), 90);
    EXPECT_EQ(PlayersBarFilledWidth(13, 50.0), 5);  // truncated
    EXPECT_EQ(PlayersBarFilledWidth(1, 100.0), 0);

    // The values fit red rising and green falling by 2 per column from (0, 225, 0), each kept
    // within 0 to 255: column 200 would need red 400 and green -175, and gets 255 and 0.
    EXPECT_EQ(PlayersBarColumnColour(0), (LIST_COLOUR{0, 225, 0}));
    EXPECT_EQ(PlayersBarColumnColour(50), (LIST_COLOUR{100, 125, 0}));
    EXPECT_EQ(PlayersBarColumnColour(200), (LIST_COLOUR{255, 0, 0}));
    // 4 players in 16 public and 2 private slots.
    EXPECT_DOUBLE_EQ(ServerCell(CellRecord(), 0, SERVER_COLUMN_PLAYERS, GAME_Q3).barPercent, 400.0 / 18.0);
}

} // namespace
