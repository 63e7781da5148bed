/*
 * Converts a server record between its in-memory struct and the fixed 516-byte file image. Both
 * directions go field by field through one table of offsets, so the struct's padding, pointer size
 * and byte order never reach the file. SerializeServerInfo stores through ImageWriter and
 * DeserializeServerInfo loads through ImageReader; their two lists of calls must name the same
 * fields with the same widths, or a saved record loads wrongly. The list heads do not survive the
 * trip, and texts get their last byte forced to zero on reading.
 */
#include "core/ServerInfo.h"

#include <cstring>
#include <type_traits>

// CopyOutLocked copies records with memcpy and DeserializeServerInfo clears them with memset; a
// member such as std::string would break both.
static_assert(std::is_trivially_copyable_v<SERVER_INFO>, "records are copied out and back whole");

namespace {

// Offsets of the file image; each field follows the one before it.
constexpr size_t kTag = 0, kVersion = 4, kIndex = 8, kName = 12, kAddress = 112, kIP = 192,
                 kPort = 196, kMap = 200, kPlayers = 240, kMaxPlayers = 244, kCountry = 248,
                 kMod = 298, kModFlag = 316, kVersionText = 318, kPing = 368, kReserved372 = 372,
                 kNeedPass = 377, kPunkBuster = 378, kFailures = 379, kNew = 380,
                 kAnswered = 381, kRcon = 382, kPrivate = 422, kPrivateClients = 462,
                 kCountryIndex = 463, kFavorite = 464, kJoinCount = 465, kGameIndex = 466,
                 kReserved467 = 467, kGameTypeFlag = 468, kGameType = 470, kPure = 488,
                 kReserved489 = 489, kRanked = 490, kBots = 491, kCountryCode = 492,
                 kPlayersHead = 500, kRulesHead = 504, kReserved508 = 508;

// These checks tie the offsets to the struct's array widths: the name starts at 12 and is 100
// wide, so the address must start at 112. Resizing an array without moving the offsets stops the
// build instead of shifting the file format.
static_assert(kAddress == kName + sizeof(SERVER_INFO::szServerName));
static_assert(kMap == kPort + 4 && kCountry == kMaxPlayers + 4);
static_assert(kModFlag == kMod + sizeof(SERVER_INFO::szMod));
static_assert(kPing == kVersionText + sizeof(SERVER_INFO::szVersion));
static_assert(kPrivate == kRcon + sizeof(SERVER_INFO::szRconPassword));
static_assert(kPrivateClients == kPrivate + sizeof(SERVER_INFO::szPrivatePassword));
static_assert(kPure == kGameType + sizeof(SERVER_INFO::szGameType));
static_assert(kPlayersHead == kCountryCode + sizeof(SERVER_INFO::szCountryCode));
// The list heads are pointers in memory but four bytes each in the file.
static_assert(kRulesHead == kPlayersHead + 4 && kReserved508 == kRulesHead + 4);
// The last field ends the image exactly: 508 + 2 * 4 = 516.
static_assert(kReserved508 + sizeof(SERVER_INFO::reserved508) == SERVER_INFO_FILE_SIZE);

// Neither this class nor ImageReader checks bounds; they rely on callers passing the constants
// above.
class ImageWriter {
public:
    explicit ImageWriter(uint8_t* image) : m_image(image) {}

    void U8(size_t offset, uint8_t value) { m_image[offset] = value; }
    void U16(size_t offset, uint16_t value)
    {
        m_image[offset] = static_cast<uint8_t>(value);
        m_image[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    void U32(size_t offset, uint32_t value)
    {
        // Low byte first on any host: 4101 (0x1005) is stored as 05 10 00 00.
        for (int i = 0; i < 4; ++i)
            m_image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    // Copies the full width, including whatever lies behind a text's terminator. N comes from the
    // array type, so a pointer does not compile.
    template <size_t N>
    void Bytes(size_t offset, const char (&field)[N]) { std::memcpy(m_image + offset, field, N); }
    template <size_t N>
    void Bytes(size_t offset, const uint8_t (&field)[N]) { std::memcpy(m_image + offset, field, N); }

private:
    uint8_t* m_image;
};

class ImageReader {
public:
    explicit ImageReader(const uint8_t* image) : m_image(image) {}

    uint8_t U8(size_t offset) const { return m_image[offset]; }
    uint16_t U16(size_t offset) const
    {
        // Both bytes are promoted to int before the shift, so the high one is not lost.
        return static_cast<uint16_t>(m_image[offset] | (m_image[offset + 1] << 8));
    }
    uint32_t U32(size_t offset) const
    {
        uint32_t value = 0;
        // Goes from the highest byte down, undoing ImageWriter::U32: 05 10 00 00 gives 0x1005
        // again.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | m_image[offset + i];
        return value;
    }
    // Texts keep their bytes but always end inside the field.
    template <size_t N>
    void Text(size_t offset, char (&field)[N]) const
    {
        std::memcpy(field, m_image + offset, N);
        // A field filled to its last byte loses that byte: szCountryCode keeps at most 7
        // characters.
        field[N - 1] = '\0';
    }
    template <size_t N>
    void Bytes(size_t offset, uint8_t (&field)[N]) const { std::memcpy(field, m_image + offset, N); }

private:
    const uint8_t* m_image;
};

} // namespace

void SerializeServerInfo(const SERVER_INFO& s, uint8_t (&image)[SERVER_INFO_FILE_SIZE])
{
    // Bytes 500 to 507 are not written below, so this is what makes them zero.
    std::memset(image, 0, SERVER_INFO_FILE_SIZE);
    ImageWriter w(image);
    w.Bytes(kTag, s.szFileTag);
    w.U32(kVersion, s.dwFileVersion);
    // Signed values pass through the unsigned type bit for bit: -1 is stored as FF FF FF FF and
    // reads back as -1.
    w.U32(kIndex, static_cast<uint32_t>(s.nIndex));
    w.Bytes(kName, s.szServerName);
    w.Bytes(kAddress, s.szAddress);
    w.U32(kIP, s.dwIP);
    w.U32(kPort, static_cast<uint32_t>(s.nPort));
    w.Bytes(kMap, s.szMapName);
    w.U32(kPlayers, static_cast<uint32_t>(s.nPlayers));
    w.U32(kMaxPlayers, static_cast<uint32_t>(s.nMaxPlayers));
    w.Bytes(kCountry, s.szCountry);
    w.Bytes(kMod, s.szMod);
    w.U16(kModFlag, s.wModFlag);
    w.Bytes(kVersionText, s.szVersion);
    w.U32(kPing, static_cast<uint32_t>(s.dwPing));
    w.Bytes(kReserved372, s.reserved372);
    w.U8(kNeedPass, s.bNeedPass);
    w.U8(kPunkBuster, s.bPunkBuster);
    w.U8(kFailures, static_cast<uint8_t>(s.cFailures));
    w.U8(kNew, s.bNew);
    w.U8(kAnswered, s.bAnswered);
    w.Bytes(kRcon, s.szRconPassword);
    w.Bytes(kPrivate, s.szPrivatePassword);
    w.U8(kPrivateClients, static_cast<uint8_t>(s.cPrivateClients));
    w.U8(kCountryIndex, static_cast<uint8_t>(s.cCountryIndex));
    w.U8(kFavorite, s.bFavorite);
    w.U8(kJoinCount, s.cJoinCount);
    w.U8(kGameIndex, static_cast<uint8_t>(s.cGameIndex));
    w.U8(kReserved467, s.reserved467);
    w.U16(kGameTypeFlag, s.wGameType);
    w.Bytes(kGameType, s.szGameType);
    w.U8(kPure, s.bPure);
    w.U8(kReserved489, s.reserved489);
    w.U8(kRanked, s.bRanked);
    w.U8(kBots, static_cast<uint8_t>(s.cBots));
    w.Bytes(kCountryCode, s.szCountryCode);
    // 500..507: list heads, meaningless outside memory.
    w.U32(kReserved508, s.reserved508[0]);
    w.U32(kReserved508 + 4, s.reserved508[1]);
}

void DeserializeServerInfo(const uint8_t (&image)[SERVER_INFO_FILE_SIZE], SERVER_INFO& s)
{
    // Overwrites the list heads without freeing their nodes, so a record that still owns lists
    // must not be passed in.
    std::memset(&s, 0, sizeof(s));
    ImageReader r(image);
    // Text() would replace the fourth tag byte with zero.
    std::memcpy(s.szFileTag, image + kTag, sizeof(s.szFileTag)); // a tag, not a text
    s.dwFileVersion = r.U32(kVersion);
    // Numbers are taken as the file has them, without a range check. AppendLocked later replaces
    // this index with the record's position in its collection.
    s.nIndex = static_cast<int32_t>(r.U32(kIndex));
    r.Text(kName, s.szServerName);
    r.Text(kAddress, s.szAddress);
    s.dwIP = r.U32(kIP);
    s.nPort = static_cast<int32_t>(r.U32(kPort));
    r.Text(kMap, s.szMapName);
    s.nPlayers = static_cast<int32_t>(r.U32(kPlayers));
    s.nMaxPlayers = static_cast<int32_t>(r.U32(kMaxPlayers));
    r.Text(kCountry, s.szCountry);
    r.Text(kMod, s.szMod);
    s.wModFlag = r.U16(kModFlag);
    r.Text(kVersionText, s.szVersion);
    s.dwPing = static_cast<int32_t>(r.U32(kPing));
    r.Bytes(kReserved372, s.reserved372);
    s.bNeedPass = r.U8(kNeedPass);
    s.bPunkBuster = r.U8(kPunkBuster);
    s.cFailures = static_cast<int8_t>(r.U8(kFailures));
    s.bNew = r.U8(kNew);
    s.bAnswered = r.U8(kAnswered);
    r.Text(kRcon, s.szRconPassword);
    r.Text(kPrivate, s.szPrivatePassword);
    s.cPrivateClients = static_cast<int8_t>(r.U8(kPrivateClients));
    s.cCountryIndex = static_cast<int8_t>(r.U8(kCountryIndex));
    s.bFavorite = r.U8(kFavorite);
    s.cJoinCount = r.U8(kJoinCount);
    s.cGameIndex = static_cast<int8_t>(r.U8(kGameIndex));
    s.reserved467 = r.U8(kReserved467);
    s.wGameType = r.U16(kGameTypeFlag);
    r.Text(kGameType, s.szGameType);
    s.bPure = r.U8(kPure);
    s.reserved489 = r.U8(kReserved489);
    s.bRanked = r.U8(kRanked);
    s.cBots = static_cast<int8_t>(r.U8(kBots));
    r.Text(kCountryCode, s.szCountryCode);
    s.pPlayers = nullptr;
    s.pServerRules = nullptr;
    s.reserved508[0] = r.U32(kReserved508);
    s.reserved508[1] = r.U32(kReserved508 + 4);
}
