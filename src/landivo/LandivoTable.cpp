/*
 * Converts country rows from CSV text into a compact binary image, loads such an image into
 * memory, and finds the range and country of an IPv4 address. The image stores only range starts,
 * so ranges must cover the address space without gaps: the converter fills holes with number 0,
 * and Load rejects starts that do not begin at 0 and rise strictly. Lookup relies on those checks
 * and itself handles only the empty table. Converter and loader share the header constants and
 * byte layout, so a layout change must touch both.
 */
#include "landivo/LandivoTable.h"

#include "landivo/CountryFlags.h"
#include "landivo/CountryNames.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <charconv>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'L', 'N', 'D', 'V'};
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kHeaderSize = 16;
// Code numbers are stored as one byte and 0 means no country, which leaves 1 to 255.
constexpr size_t kMaxCodes = 255;
constexpr uint32_t kBlockCount = 65536;

const LandivoCountry kUnknown = {"zz", COUNTRY_FLAG_UNKNOWN, "Unknown"};

// Builds the value from single bytes, so it works at any alignment and on either byte order;
// unsigned bytes keep a value of 0x80 or more from sign-extending.
uint32_t ReadU32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void AppendU32(std::string& out, uint32_t value)
{
    char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                     static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    out.append(bytes, 4);
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// A code without a name becomes a copy of the unknown entry, and its szName pointer is what Load
// compares to tell such codes apart.
LandivoCountry DescribeCode(const char code[2])
{
    char text[3] = {code[0], code[1], '\0'};
    const char* name = CountryName(text);
    if (!name)
        return kUnknown;
    LandivoCountry country{};
    country.nFlagIndex = CountryFlagIndex(text);
    // A known country without a flag picture keeps its code; only the picture is neutral.
    std::memcpy(country.szCode, text, 3);
    country.szName = name;
    return country;
}

struct Row {
    uint32_t first;
    uint32_t last;
    uint8_t code; // number in the output's code list; 0 = no country
};

std::string_view Trim(std::string_view field)
{
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r'))
        field.remove_suffix(1);
    return field;
}

bool ParseAddress(std::string_view field, uint32_t& value)
{
    field = Trim(field);
    // 4294967295 has ten digits, so longer text is refused, and ten digits still fit the 64-bit
    // number for the range check below.
    if (field.empty() || field.size() > 10)
        return false;
    uint64_t number = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), number);
    if (ec != std::errc() || end != field.data() + field.size() || number > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

bool ParseCode(std::string_view field, char code[2])
{
    field = Trim(field);
    if (field.size() != 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        char c = field[static_cast<size_t>(i)];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (!IsLower(c))
            return false;
        code[i] = c;
    }
    return true;
}

} // namespace

const LandivoCountry& LandivoUnknownCountry()
{
    return kUnknown;
}

const LandivoTable& LandivoTable::Empty()
{
    static const LandivoTable empty;
    return empty;
}

std::unique_ptr<LandivoTable> LandivoTable::Load(std::string_view bytes, std::string& error)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        error = "not a country table";
        return nullptr;
    }
    const char* p = bytes.data();
    if (ReadU32(p + 4) != kFormatVersion) {
        error = "unsupported table version";
        return nullptr;
    }
    uint64_t rangeCount = ReadU32(p + 8);
    uint64_t codeCount = ReadU32(p + 12);
    if (rangeCount == 0 || codeCount > kMaxCodes) {
        error = "bad range or code count";
        return nullptr;
    }
    // Computed in 64 bits, so counts from the file cannot wrap. A range takes 4 bytes of start and
    // 1 of code number, a code 2 letters: 3 ranges and 2 codes need 16 + 15 + 4 = 35 bytes.
    if (bytes.size() != kHeaderSize + rangeCount * 5 + codeCount * 2) {
        error = "size does not match the counts";
        return nullptr;
    }

    const char* starts = p + kHeaderSize;
    const char* numbers = starts + rangeCount * 4;
    const char* codes = numbers + rangeCount;

    std::unique_ptr<LandivoTable> table(new LandivoTable);
    table->m_countries.reserve(codeCount + 1);
    // Slot 0 is the unknown country, so a code number indexes m_countries directly.
    table->m_countries.push_back(kUnknown);
    for (uint64_t i = 0; i < codeCount; ++i) {
        const char* code = codes + i * 2;
        if (!IsLower(code[0]) || !IsLower(code[1])) {
            error = "bad country code";
            return nullptr;
        }
        table->m_countries.push_back(DescribeCode(code));
    }

    std::vector<uint32_t>& rangeStarts = table->m_starts;
    rangeStarts.resize(rangeCount);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(rangeStarts.data(), starts, rangeCount * 4);
    } else {
        for (uint64_t i = 0; i < rangeCount; ++i)
            rangeStarts[i] = ReadU32(starts + i * 4);
    }
    // greater_equal flags equal neighbours as well: 0, 100, 100 is refused. Lookup needs a first
    // start of 0 so that some range holds any address.
    if (rangeStarts[0] != 0 ||
        std::adjacent_find(rangeStarts.begin(), rangeStarts.end(), std::greater_equal<uint32_t>()) !=
            rangeStarts.end()) {
        error = "ranges out of order";
        return nullptr;
    }

    table->m_codeNumbers.assign(numbers, numbers + rangeCount);
    size_t rangesOfCode[256] = {};
    for (uint8_t number : table->m_codeNumbers)
        ++rangesOfCode[number];
    for (size_t number = 0; number < 256; ++number) {
        if (rangesOfCode[number] == 0)
            continue;
        if (number > codeCount) {
            error = "code number out of range";
            return nullptr;
        }
        if (table->m_countries[number].szName != kUnknown.szName)
            table->m_countryRanges += static_cast<uint32_t>(rangesOfCode[number]);
    }

    // Entry b names the range holding address b << 16. A range holds the first
    // addresses of the blocks from its start, rounded up to a block, to the next
    // range's start, rounded up: each range fills its blocks in one go, so a
    // load costs one step per range, not a search per block over a zeroed index.
    std::vector<uint32_t>& blockFirstRange = table->m_blockFirstRange;
    blockFirstRange.reserve(kBlockCount + 1);
    for (uint64_t range = 0; range < rangeCount; ++range) {
        // With a next start of 0x18000 this gives 2: address 0x10000 still belongs to the current
        // range, so it fills blocks up to 1. When no block begins inside the range, the insert
        // adds nothing.
        const uint64_t endBlock =
            range + 1 < rangeCount ? (static_cast<uint64_t>(rangeStarts[range + 1]) + 0xFFFF) >> 16 : kBlockCount;
        blockFirstRange.insert(blockFirstRange.end(), endBlock - blockFirstRange.size(),
                               static_cast<uint32_t>(range));
    }
    // Extra entry so that Lookup can read one past the last block.
    blockFirstRange.push_back(static_cast<uint32_t>(rangeCount - 1));
    return table;
}

LandivoMatch LandivoTable::Lookup(uint32_t ip) const
{
    if (m_starts.empty())
        return {&kUnknown, 0, 0xFFFFFFFFu};
    // The range of ip lies between the ranges holding the first address of its
    // 64K block and the first address of the next block.
    const uint32_t* starts = m_starts.data();
    uint32_t low = m_blockFirstRange[ip >> 16];
    uint32_t high = m_blockFirstRange[(ip >> 16) + 1];
    // starts[low] is at most ip, so the search can begin one further on, and the entry before the
    // first start above ip is the match. If low equals high, the search is empty and low is the
    // answer.
    const uint32_t* after = std::upper_bound(starts + low + 1, starts + high + 1, ip);
    size_t range = static_cast<size_t>(after - starts) - 1;
    uint32_t last = range + 1 < m_starts.size() ? starts[range + 1] - 1 : 0xFFFFFFFFu;
    return {&m_countries[m_codeNumbers[range]], starts[range], last};
}

size_t LandivoTable::MemoryBytes() const
{
    return m_starts.capacity() * sizeof(uint32_t) + m_codeNumbers.capacity() +
           m_countries.capacity() * sizeof(LandivoCountry) +
           m_blockFirstRange.capacity() * sizeof(uint32_t);
}

std::string ConvertCountryCsv(std::string_view csv, LandivoConvertStats* statsOut)
{
    LandivoConvertStats stats;
    std::vector<Row> rows;
    rows.reserve(csv.size() / 24);
    std::string codeList; // two letters per code, numbered from 1
    // 16 bits hold -1 as well as the numbers 0 to 255; 0 also records a pair already found to have
    // no name, sparing a second CountryName call.
    int16_t codeNumbers[26 * 26]; // by letter pair; -1 = not seen yet
    std::fill(std::begin(codeNumbers), std::end(codeNumbers), int16_t{-1});

    size_t pos = 0;
    while (pos < csv.size()) {
        size_t end = csv.find('\n', pos);
        if (end == std::string_view::npos)
            end = csv.size();
        std::string_view line = Trim(csv.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty())
            continue;
        ++stats.rows;

        size_t comma1 = line.find(',');
        size_t comma2 = comma1 == std::string_view::npos ? comma1 : line.find(',', comma1 + 1);
        if (comma2 == std::string_view::npos || line.find(',', comma2 + 1) != std::string_view::npos) {
            ++stats.skipped;
            continue;
        }
        Row row{};
        char code[2];
        if (!ParseAddress(line.substr(0, comma1), row.first) ||
            !ParseAddress(line.substr(comma1 + 1, comma2 - comma1 - 1), row.last) ||
            !ParseCode(line.substr(comma2 + 1), code) || row.last < row.first) {
            ++stats.skipped;
            continue;
        }

        int16_t& number = codeNumbers[(code[0] - 'a') * 26 + (code[1] - 'a')];
        if (number < 0) {
            char text[3] = {code[0], code[1], '\0'};
            number = 0;
            // Once 255 codes are listed, further ones fall to 0 like nameless codes, since the
            // number must fit row.code.
            if (CountryName(text) && codeList.size() / 2 < kMaxCodes) {
                codeList.append(code, 2);
                number = static_cast<int16_t>(codeList.size() / 2);
            }
        }
        row.code = static_cast<uint8_t>(number);
        if (row.code == 0)
            ++stats.unknownCodes;
        rows.push_back(row);
    }

    // The sort is stable, so of rows with the same first address the one earlier in the source
    // comes first and wins the overlap below.
    if (!std::is_sorted(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.first < b.first; }))
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.first < b.first; });

    std::vector<uint32_t> starts;
    std::vector<uint8_t> numbers;
    starts.reserve(rows.size() + 16);
    numbers.reserve(rows.size() + 16);
    auto addRange = [&](uint32_t start, uint8_t number) {
        // Dropping the start is enough to merge, because calls arrive in address order and gaps
        // are passed in as ranges of their own.
        if (!numbers.empty() && numbers.back() == number)
            return; // continues the range before it
        starts.push_back(start);
        numbers.push_back(number);
    };

    uint64_t nextFree = 0; // first address no row has claimed yet
    for (const Row& row : rows) {
        uint64_t first = row.first;
        // Addresses already claimed stay with the earlier row: after 10-20, a row 15-30 keeps
        // 21-30, and a row 12-18 is dropped. Both count as clipped.
        if (first < nextFree) {
            ++stats.clipped;
            if (nextFree > row.last)
                continue;
            first = nextFree;
        }
        if (first > nextFree)
            addRange(static_cast<uint32_t>(nextFree), 0);
        addRange(static_cast<uint32_t>(first), row.code);
        if (row.code != 0)
            ++stats.countryRows;
        // A row ending at 4294967295 sets this to 4294967296, which 32 bits would wrap to 0; the
        // check after the loop then adds no tail.
        nextFree = static_cast<uint64_t>(row.last) + 1;
    }
    // Covers the rest of the address space; with no rows at all this yields one range from 0, so
    // the image still has a range.
    if (nextFree <= 0xFFFFFFFFull)
        addRange(static_cast<uint32_t>(nextFree), 0);

    std::string image;
    image.reserve(kHeaderSize + starts.size() * 5 + codeList.size());
    image.append(kMagic, sizeof(kMagic));
    AppendU32(image, kFormatVersion);
    AppendU32(image, static_cast<uint32_t>(starts.size()));
    AppendU32(image, static_cast<uint32_t>(codeList.size() / 2));
    for (uint32_t start : starts)
        AppendU32(image, start);
    image.append(reinterpret_cast<const char*>(numbers.data()), numbers.size());
    image += codeList;

    if (statsOut)
        *statsOut = stats;
    return image;
}

namespace {

struct OctetText {
    char text[3];
    uint8_t length;
};

constexpr std::array<OctetText, 256> MakeOctetTexts()
{
    std::array<OctetText, 256> texts{};
    for (unsigned value = 0; value < 256; ++value) {
        OctetText& entry = texts[value];
        if (value >= 100)
            entry.text[entry.length++] = static_cast<char>('0' + value / 100);
        // The test is on the whole value, so 105 keeps its middle 0 and 7 gets no leading one.
        if (value >= 10)
            entry.text[entry.length++] = static_cast<char>('0' + value / 10 % 10);
        entry.text[entry.length++] = static_cast<char>('0' + value % 10);
    }
    return texts;
}

constexpr std::array<OctetText, 256> kOctetTexts = MakeOctetTexts();

// Writes the dotted address and returns the end; may scribble up to two bytes past it.
char* PutAddress(char* out, uint32_t address)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        const OctetText& octet = kOctetTexts[(address >> shift) & 0xFF];
        // Copies three bytes whatever the length, and the advance by length lets later writes
        // cover the surplus: for 7, the dot lands on the second byte.
        std::memcpy(out, octet.text, 3);
        out += octet.length;
        *out++ = '.';
    }
    return out - 1;
}

} // namespace

// The longest text, two addresses of 15 characters and a dash, takes 32 bytes with the terminator,
// and the surplus bytes from PutAddress stay within these 32.
void FormatAddressRange(uint32_t first, uint32_t last, char* out)
{
    // Formatting is most of a lookup's cost, hence the table of octet texts.
    out = PutAddress(out, first);
    *out++ = '-';
    out = PutAddress(out, last);
    *out = '\0';
}
