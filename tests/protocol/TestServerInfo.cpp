/*
 * Checks the fixed-size file image of a SERVER_INFO record, which SerializeServerInfo writes and
 * DeserializeServerInfo reads back. FullRecord supplies the input, and ReadLE and ReadText look
 * into the image at absolute offsets, independent of how the struct lies in memory. The offsets in
 * the tables are therefore the file format itself: moving one makes files written earlier
 * unreadable. Further tests cover the list heads, which are written as zero, a complete round
 * trip, and an image in which no text is terminated.
 */
#include "core/ServerInfo.h"

#include "core/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Image = uint8_t[SERVER_INFO_FILE_SIZE];

// Builds the value from its highest byte down, so the result does not depend on the host's byte
// order. The bytes 04 03 02 01 give 0x01, 0x0102, 0x010203 and finally 0x01020304. Width may be 1
// to 4; more would shift the upper bytes out.
uint32_t ReadLE(const Image& image, size_t offset, size_t width)
{
    uint32_t value = 0;
    // The index is unsigned, so it is tested before it is decremented: width 4 visits 3, 2, 1, 0
    // and stops without wrapping round.
    for (size_t i = width; i-- > 0;)
        value = (value << 8) | image[offset + i];
    return value;
}

// Reads up to the first zero byte, so it suits only images whose text at this offset is
// terminated.
std::string ReadText(const Image& image, size_t offset)
{
    return reinterpret_cast<const char*>(image + offset);
}

// memset clears the padding between fields as well, which the whole-record memcmp in the
// round-trip test relies on.
SERVER_INFO ZeroRecord()
{
    SERVER_INFO s;
    std::memset(&s, 0, sizeof(s));
    return s;
}

// Every field set to a value distinct from its neighbours, multi-byte
// integers with different bytes so a wrong order shows.
SERVER_INFO FullRecord()
{
    SERVER_INFO s = ZeroRecord();
    // The tag fills its four bytes without a terminator, so it is copied as bytes and not as text.
    std::memcpy(s.szFileTag, "SERV", 4);
    s.dwFileVersion = 4101;
    s.nIndex = 0x01020304;
    CopyText(s.szServerName, "^1Name");
    CopyText(s.szAddress, "et.example.org");
    s.dwIP = 0xC0000210;
    s.nPort = 27960;
    CopyText(s.szMapName, "oasis");
    s.nPlayers = 0x11121314;
    s.nMaxPlayers = 0x21222324;
    CopyText(s.szCountry, "Germany");
    CopyText(s.szMod, "etpro");
    s.wModFlag = 0x3132;
    CopyText(s.szVersion, "ET 2.60b linux-i386");
    s.dwPing = -2;
    // The first and last byte of this array land at 372 and 376, so both of its ends are pinned in
    // the image.
    s.reserved372[0] = 0x41;
    s.reserved372[4] = 0x45;
    s.bNeedPass = 0x51;
    s.bPunkBuster = 0x52;
    s.cFailures = -3;
    s.bNew = 0x54;
    s.bAnswered = 0x55;
    CopyText(s.szRconPassword, "rcon-secret");
    CopyText(s.szPrivatePassword, "join-secret");
    s.cPrivateClients = -4;
    s.cCountryIndex = 0x63;
    s.bFavorite = 0x64;
    s.cJoinCount = 0x65;
    s.cGameIndex = 0x66;
    s.reserved467 = 0x67;
    s.wGameType = 0x7172;
    CopyText(s.szGameType, "sdGameTypeCTF");
    s.bPure = 0x81;
    s.reserved489 = 0x82;
    s.bRanked = 0x83;
    s.cBots = -5;
    CopyText(s.szCountryCode, "DEU");
    s.reserved508[0] = 0x91929394;
    s.reserved508[1] = 0xA1A2A3A4;
    return s;
}

} // namespace

TEST(ServerInfoImage, EveryFieldLandsAtItsOffsetLittleEndian)
{
    SERVER_INFO s = FullRecord();
    Image image;
    SerializeServerInfo(s, image);

    struct Number {
        const char* field;
        size_t offset, width;
        uint32_t expected;
    };
    // ReadLE returns an unsigned value, so negative fields are listed by their bit pattern at the
    // stored width: dwPing -2 is 0xFFFFFFFE in four bytes, cBots -5 is 0xFB in one.
    const Number numbers[] = {
        {"dwFileVersion", 4, 4, 4101},      {"nIndex", 8, 4, 0x01020304},
        {"dwIP", 192, 4, 0xC0000210},       {"nPort", 196, 4, 27960},
        {"nPlayers", 240, 4, 0x11121314},   {"nMaxPlayers", 244, 4, 0x21222324},
        {"wModFlag", 316, 2, 0x3132},       {"dwPing", 368, 4, 0xFFFFFFFE},
        {"reserved372", 372, 1, 0x41},      {"reserved376", 376, 1, 0x45},
        {"bNeedPass", 377, 1, 0x51},        {"bPunkBuster", 378, 1, 0x52},
        {"cFailures", 379, 1, 0xFD},        {"bNew", 380, 1, 0x54},
        {"bAnswered", 381, 1, 0x55},        {"cPrivateClients", 462, 1, 0xFC},
        {"cCountryIndex", 463, 1, 0x63},    {"bFavorite", 464, 1, 0x64},
        {"cJoinCount", 465, 1, 0x65},       {"cGameIndex", 466, 1, 0x66},
        {"reserved467", 467, 1, 0x67},      {"wGameType", 468, 2, 0x7172},
        {"bPure", 488, 1, 0x81},            {"reserved489", 489, 1, 0x82},
        {"bRanked", 490, 1, 0x83},          {"cBots", 491, 1, 0xFB},
        {"reserved508", 508, 4, 0x91929394}, {"reserved512", 512, 4, 0xA1A2A3A4},
    };
    for (const Number& n : numbers)
        EXPECT_EQ(ReadLE(image, n.offset, n.width), n.expected) << n.field;
    // Byte order spelled out once for a 32-bit field.
    EXPECT_EQ(image[8], 0x04);
    // nIndex is 0x01020304, so its low byte lies at 8 and its high byte at 11. Looking at raw
    // bytes keeps a mistake in ReadLE from hiding the same mistake in the serializer.
    EXPECT_EQ(image[11], 0x01);

    struct Text {
        const char* field;
        size_t offset;
        const char* expected;
    };
    const Text texts[] = {
        {"szServerName", 12, "^1Name"},   {"szAddress", 112, "et.example.org"},
        {"szMapName", 200, "oasis"},      {"szCountry", 248, "Germany"},
        {"szMod", 298, "etpro"},          {"szVersion", 318, "ET 2.60b linux-i386"},
        {"szRconPassword", 382, "rcon-secret"}, {"szPrivatePassword", 422, "join-secret"},
        {"szGameType", 470, "sdGameTypeCTF"}, {"szCountryCode", 492, "DEU"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(ReadText(image, t.offset), t.expected) << t.field;
    EXPECT_EQ(std::memcmp(image, "SERV", 4), 0);
}

// A pointer has no meaning once the process that wrote it has ended, so bytes 500 to 507, between
// szCountryCode and reserved508, must be zero even though both heads are set here.
TEST(ServerInfoImage, ListHeadsAreWrittenAsZeroEvenWhenSet)
{
    SERVER_INFO s = FullRecord();
    PLAYER_INFO player{};
    SERVER_RULES rule{};
    s.pPlayers = &player;
    s.pServerRules = &rule;
    Image image;
    std::memset(image, 0xEE, sizeof(image)); // stale bytes must not survive either
    SerializeServerInfo(s, image);
    for (size_t i = 500; i < 508; ++i)
        EXPECT_EQ(image[i], 0) << "byte " << i;
}

TEST(ServerInfoImage, RoundTripKeepsEveryFieldAndDropsListHeads)
{
    SERVER_INFO s = FullRecord();
    Image image;
    SerializeServerInfo(s, image);

    SERVER_INFO back;
    // The target starts full of rubbish with a non-null list head, so a field or padding byte that
    // DeserializeServerInfo skipped would show up in the memcmp below.
    std::memset(&back, 0xCC, sizeof(back));
    back.pPlayers = reinterpret_cast<PLAYER_INFO*>(&back);
    DeserializeServerInfo(image, back);

    EXPECT_EQ(back.pPlayers, nullptr);
    EXPECT_EQ(back.pServerRules, nullptr);
    // In-memory padding is zeroed too, so the whole records compare equal.
    EXPECT_EQ(std::memcmp(&back, &s, sizeof(s)), 0);

    Image again;
    // Writing the record that was read must give the same bytes, so loading and saving leaves an
    // image unchanged.
    SerializeServerInfo(back, again);
    EXPECT_EQ(std::memcmp(image, again, sizeof(image)), 0);
}

TEST(ServerInfoImage, UnterminatedTextsEndInsideTheirField)
{
    // A damaged or foreign file: every byte set, no text terminated.
    Image image;
    std::memset(image, 'A', sizeof(image));
    SERVER_INFO s;
    DeserializeServerInfo(image, s);

    struct Field {
        const char* name;
        const char* text;
        size_t width;
    };
    const Field fields[] = {
        {"szServerName", s.szServerName, sizeof(s.szServerName)},
        {"szAddress", s.szAddress, sizeof(s.szAddress)},
        {"szMapName", s.szMapName, sizeof(s.szMapName)},
        {"szCountry", s.szCountry, sizeof(s.szCountry)},
        {"szMod", s.szMod, sizeof(s.szMod)},
        {"szVersion", s.szVersion, sizeof(s.szVersion)},
        {"szRconPassword", s.szRconPassword, sizeof(s.szRconPassword)},
        {"szPrivatePassword", s.szPrivatePassword, sizeof(s.szPrivatePassword)},
        {"szGameType", s.szGameType, sizeof(s.szGameType)},
        {"szCountryCode", s.szCountryCode, sizeof(s.szCountryCode)},
    };
    for (const Field& f : fields) {
        // The terminator is looked for within the field's width first; without one, strlen on the
        // next line would run on into the following fields.
        ASSERT_NE(std::memchr(f.text, 0, f.width), nullptr) << f.name;
        // A length of width - 1 means that only the last character gives way to the terminator and
        // the rest of the text is kept.
        EXPECT_EQ(std::strlen(f.text), f.width - 1) << f.name;
    }
    // The numbers after each text are read from their own bytes.
    EXPECT_EQ(s.dwIP, 0x41414141u);
    // Each byte of the image is 'A', or 0x41, so a two-byte field reads 0x4141. A terminator
    // written into a neighbouring number would leave a zero byte in it.
    EXPECT_EQ(s.wModFlag, 0x4141);
    EXPECT_EQ(s.cPrivateClients, 0x41);
    EXPECT_EQ(s.bPure, 0x41);
    EXPECT_EQ(s.pPlayers, nullptr);
    EXPECT_EQ(s.pServerRules, nullptr);
}
