#include "buddies/BuddyInfo.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets of the fields in the file record.
constexpr size_t kName = 0;
constexpr size_t kServerName = 200;
constexpr size_t kAddress = 300;
constexpr size_t kExactMatch = 380;
constexpr size_t kExactMatchColor = 381;
constexpr size_t kGameIndex = 382;
constexpr size_t kServerKey = 384;
constexpr size_t kRemoved = 386;
constexpr size_t kAddedAddress = 487;
// 568 and 572: the two in-memory reference words, zero in the file.

static_assert(kAddedAddress + sizeof(BUDDY_INFO::szAddedAddress) + 8 == BUDDY_RECORD_SIZE);

template <size_t N>
void PutText(uint8_t* record, size_t offset, const char (&field)[N])
{
    const size_t length = strnlen(field, N - 1);
    std::memcpy(record + offset, field, length);
}

// Reads N bytes into `field`, cut at the first zero and terminated within N.
template <size_t N>
void GetText(const uint8_t* record, size_t offset, char (&field)[N])
{
    std::memcpy(field, record + offset, N);
    field[N - 1] = '\0';
    const size_t length = strnlen(field, N);
    std::fill(field + length, field + N, '\0');
}

} // namespace

void WriteBuddyRecord(const BUDDY_INFO& buddy, uint8_t (&record)[BUDDY_RECORD_SIZE])
{
    std::memset(record, 0, BUDDY_RECORD_SIZE);
    PutText(record, kName, buddy.szName);
    PutText(record, kServerName, buddy.szServerName);
    PutText(record, kAddress, buddy.szAddress);
    record[kExactMatch] = buddy.bExactMatch;
    record[kExactMatchColor] = buddy.bExactMatchColor;
    record[kGameIndex] = static_cast<uint8_t>(buddy.cGameIndex);
    record[kServerKey] = static_cast<uint8_t>(buddy.wServerKey & 0xFF);
    record[kServerKey + 1] = static_cast<uint8_t>(buddy.wServerKey >> 8);
    record[kRemoved] = buddy.bRemoved;
    PutText(record, kAddedAddress, buddy.szAddedAddress);
}

BUDDY_INFO ReadBuddyRecord(const uint8_t (&record)[BUDDY_RECORD_SIZE])
{
    BUDDY_INFO buddy;
    GetText(record, kName, buddy.szName);
    // Bytes 200 and 300 read as zero: the server name and the address start
    // empty, so a loaded buddy shows as not seen until a scan finds them.
    buddy.szServerName[0] = '\0';
    buddy.szAddress[0] = '\0';
    buddy.bExactMatch = record[kExactMatch];
    buddy.bExactMatchColor = record[kExactMatchColor];
    buddy.cGameIndex = static_cast<int8_t>(record[kGameIndex]);
    buddy.wServerKey = static_cast<uint16_t>(record[kServerKey] | (record[kServerKey + 1] << 8));
    buddy.bRemoved = record[kRemoved];
    GetText(record, kAddedAddress, buddy.szAddedAddress);
    return buddy;
}
