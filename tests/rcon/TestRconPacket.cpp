// The console's datagrams per game, and how an answer datagram becomes lines.
#include "core/GameTable.h"
#include "rcon/RconPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The Quake form has four FF bytes and a quoted password; the idTech 4 form has two and ends every
// part with another FF.
TEST(RconPacket, EachGameGetsItsFamilysForm)
{
    // A hex escape takes in every hex digit that follows it. The letters after \xff here are not
    // hex digits; a password starting with a to f would need the literal split.
    const std::string quakeForm = "\xff\xff\xff\xffrcon \"secret\" status"s;
    const std::string idTech4Form = "\xff\xffrcon\xffsecret\xffstatus\xff"s;
    const struct {
        int game;
        std::string bytes;
    } cases[] = {
        {GAME_ET, quakeForm},     {GAME_ETQW, idTech4Form}, {GAME_Q3, quakeForm},
        {GAME_Q4, idTech4Form},   {GAME_RTCW, quakeForm},   {GAME_COD, quakeForm},
        {GAME_COD2, quakeForm},   {GAME_WARSOW, quakeForm}, {GAME_COD4, quakeForm},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildRconPacket(c.game, "secret", "status"), c.bytes) << "game " << c.game;
}

// The quotes keep an empty password from vanishing and one with a space from becoming two words.
// In the idTech 4 form two empty parts still leave their FF bytes, hence three in a row after
// rcon.
TEST(RconPacket, PasswordIsQuotedEvenWhenEmptyAndNothingFollowsTheCommand)
{
    EXPECT_EQ(BuildRconPacket(GAME_ET, "", "kick Bob"), "\xff\xff\xff\xffrcon \"\" kick Bob"s);
    EXPECT_EQ(BuildRconPacket(GAME_ET, "two words", "map oasis"), "\xff\xff\xff\xffrcon \"two words\" map oasis"s);
    EXPECT_EQ(BuildRconPacket(GAME_Q4, "", ""), "\xff\xffrcon\xff\xff\xff"s);
}

// With the leading FF bytes gone, the Quake header is six bytes: "print" and one more, which may
// be a line feed or a backslash. The idTech 4 header is ten: "print", a zero and four further
// bytes of any value. Empty pieces between two separators give no line.
TEST(RconAnswer, SplitsAtBackslashesAndLineFeedsAfterTheHeader)
{
    const struct {
        int game;
        std::string datagram;
        std::vector<std::string> lines;
    } cases[] = {
        {GAME_ET, "\xff\xff\xff\xffprint\na\\b\nc"s, {"a", "b", "c"}},
        {GAME_Q3, "\xff\xff\xff\xffprint\nmap: q3dm17\n\nnum score\n"s, {"map: q3dm17", "num score"}},
        // Any run of FF bytes goes before the header.
        {GAME_ET, "\xffprint\\\\x"s, {"x"}},
        {GAME_Q4, "\xff\xffprint\0\x01\x02\x03\x04hello\nworld\0"s, {"hello", "world"}},
        // A zero byte ends the text.
        {GAME_ETQW, "\xff\xffprint\0\0\0\0\0up\0junk"s, {"up"}},
        // Control characters are dropped; a piece of them only is no line.
        {GAME_ET, "\xff\xff\xff\xffprint\nred\x1b[31m\r\n\x07\t\n"s, {"red[31m"}},
        // Colour codes stay: the console's filter decides.
        {GAME_ET, "\xff\xff\xff\xffprint\n^1Hello"s, {"^1Hello"}},
    };
    for (const auto& c : cases) {
        // The size is passed because idTech 4 datagrams hold zero bytes inside their header, where
        // a string length would stop.
        EXPECT_EQ(RconAnswerLines(c.game, c.datagram.data(), static_cast<int32_t>(c.datagram.size())), c.lines)
            << "game " << c.game << ": " << c.datagram;
    }
}

// Datagrams that end inside the header or right behind it must give nothing and not be read past
// their end. In the last case "print", the line feed and "abc" make nine bytes, one short of ten.
TEST(RconAnswer, NothingAfterTheHeaderGivesNoLines)
{
    const struct {
        int game;
        std::string datagram;
    } cases[] = {
        {GAME_ET, "\xff\xff\xff\xffprint\n"s},
        {GAME_ET, "\xff\xff\xff\xffprint"s},
        {GAME_ET, "\xff\xff\xff\xffpri"s},
        {GAME_ET, "\xff\xff\xff\xff"s},
        {GAME_Q4, "\xff\xffprint\0\0\0\0\0"s},
        // The idTech 4 header is ten bytes: a Quake III answer is cut inside it.
        {GAME_Q4, "\xff\xff\xff\xffprint\nabc"s},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(RconAnswerLines(c.game, c.datagram.data(), static_cast<int32_t>(c.datagram.size())).empty())
            << c.datagram;
    }
}

// A null pointer stands for an answer without text and gives the same line with or without the
// filter. The filter removes each caret together with the digit after it.
TEST(RconConsoleLine, ShowsUnknownCommandForNoTextAndFiltersColoursOnRequest)
{
    const std::string coloured = "^1Hello ^7World";
    EXPECT_EQ(RconConsoleLine(nullptr, false), "Unknown command");
    EXPECT_EQ(RconConsoleLine(nullptr, true), "Unknown command");
    EXPECT_EQ(RconConsoleLine(&coloured, false), coloured);
    EXPECT_EQ(RconConsoleLine(&coloured, true), "Hello World");
}

} // namespace
