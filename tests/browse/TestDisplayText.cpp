// Hostile text from servers as the lists show it: no line break, no control
// character and no direction control reaches a cell; the record keeps its bytes.
#include "BrowseTestKit.h"

#include "browse/DisplayText.h"
#include "browse/PlayerList.h"
#include "browse/ServerCells.h"
#include "core/Text.h"
#include "protocol/PlayerRuleLists.h"

#include <string>

namespace {

// These are strings rather than character pointers so that + can join them to literals in the
// cases below.
const std::string kRlo = "\xE2\x80\xAE";  // U+202E right-to-left override
const std::string kRli = "\xE2\x81\xA7";  // U+2067 right-to-left isolate
const std::string kPdi = "\xE2\x81\xA9";  // U+2069 pop directional isolate
const std::string kLre = "\xE2\x80\xAA";  // U+202A left-to-right embedding
const std::string kRlm = "\xE2\x80\x8F";  // U+200F right-to-left mark
const std::string kAlm = "\xD8\x9C";      // U+061C arabic letter mark

// Two rules are at work. A control byte, C1 range included, turns into one blank, so \r\n gives
// two; a complete direction control disappears without leaving a blank.
TEST(DisplayText, HostileNamesBecomeOneLineOfPlainText)
{
    // The literal after "up\x85" is split because a hex escape takes in the hex digits that
    // follow, and the d of "down" is one. Bytes are judged singly outside the direction controls:
    // in E2 82 AC the 82 lies in 80 to 9F and becomes a blank, while E2 and AC stay.
    struct Case {
        const char* what;
        std::string raw;
        std::string shown;
    } cases[] = {
        {"plain", "Red Server", "Red Server"},
        {"newline and return", "line1\nline2\r\nline3", "line1 line2  line3"},
        {"tab, escape, bell, delete", "a\tb\x1b[31mc\x07\x7f", "a b [31mc  "},
        {"C1 next line and others", "up\x85" "down\x80\x9f", "up down  "},
        {"override", "evil" + kRlo + "gnp.exe", "evilgnp.exe"},
        {"isolates", kRli + "name" + kPdi + "!", "name!"},
        {"embedding and marks", kLre + "a" + kRlm + "b" + kAlm + "c", "abc"},
        {"every override at once", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAE"
                                   "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9x", "x"},
        {"override cut short", "a\xE2\x80", "a\xE2 "},
        {"latin-1 letters stay", "caf\xE9 \xA9 \xFF", "caf\xE9 \xA9 \xFF"},
        {"other UTF-8 stays but loses its C1 bytes", "\xE2\x82\xAC", "\xE2 \xAC"},
        {"invalid UTF-8", "\xC3\x28\xA0\xA1\xF0\x28\x8C\xBC", "\xC3(\xA0\xA1\xF0( \xBC"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DisplayText(c.raw), c.shown);
    }
}

class HostileCellsTest : public BrowseTest {};

TEST_F(HostileCellsTest, CellsAndRowsShowTheHarmlessTextAndRecordsKeepTheirBytes)
{
    // Holds a colour code, a line break, an override and a C1 byte. The break and the C1 byte
    // become blanks and the override goes, which leaves "^1A BC ".
    const std::string hostile = "^1A\nB" + kRlo + "C\x85";
    SERVER_INFO r = ShownRecord(GAME_Q3);
    CopyText(r.szServerName, hostile.c_str());
    CopyText(r.szMapName, hostile.c_str());
    CopyText(r.szMod, hostile.c_str());
    CopyText(r.szGameType, hostile.c_str());
    CopyText(r.szCountry, hostile.c_str());
    for (int column : {SERVER_COLUMN_NAME, SERVER_COLUMN_MAP, SERVER_COLUMN_MOD, SERVER_COLUMN_GAME_TYPE,
                       SERVER_COLUMN_COUNTRY}) {
        SCOPED_TRACE(column);
        // The colour code is taken out of the server name alone; the other text columns show ^1 as
        // it came.
        const std::string expected = column == SERVER_COLUMN_NAME ? "A BC " : "^1A BC ";
        EXPECT_EQ(ServerCell(r, 0, column, GAME_Q3).text, expected);
    }
    EXPECT_EQ(std::string(r.szServerName), hostile);

    // The same text goes in as player name, team, rule name and rule value. Player rows lose the
    // colour code, rule rows keep it.
    PLAYER_INFO* player = NewPlayerNode(0, 50, 10, hostile.c_str(), hostile.c_str());
    SERVER_RULES* rule = NewRuleNode(hostile.c_str(), hostile.c_str());
    FillPlayerList(player);
    FillRuleList(rule);
    ASSERT_EQ(PlayerRows().size(), 1u);
    EXPECT_EQ(PlayerRows()[0].name, "A BC ");
    EXPECT_EQ(PlayerRows()[0].team, "A BC ");
    EXPECT_EQ(PlayerRows()[0].rawName, hostile) << "the sort key stays as received";
    ASSERT_EQ(RuleRows().size(), 1u);
    EXPECT_EQ(RuleRows()[0].name, "^1A BC ");
    EXPECT_EQ(RuleRows()[0].value, "^1A BC ");
    // The rows go before the nodes they were filled from are freed, and no later test finds them.
    ClearPlayerAndRuleRows();
    FreePlayerList(player);
    FreeRuleList(rule);
}

} // namespace
