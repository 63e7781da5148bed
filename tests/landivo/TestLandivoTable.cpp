// The converter and the table, in memory.
#include "LandivoTestSupport.h"

#include "landivo/LandivoTable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Returns null after reporting the loader's message. ASSERT cannot be used in a function that
// returns a value, so callers check the pointer themselves before using it.
std::unique_ptr<LandivoTable> LoadOrFail(const std::string& image)
{
    std::string error;
    std::unique_ptr<LandivoTable> table = LandivoTable::Load(image, error);
    EXPECT_TRUE(table) << error;
    return table;
}

// Goes through the full image format rather than some shortcut, so each test built on it also
// exercises the loader. Pass stats only when the row counts matter.
std::unique_ptr<LandivoTable> Convert(const std::string& csv, LandivoConvertStats* stats = nullptr)
{
    return LoadOrFail(ConvertCountryCsv(csv, stats));
}

struct Expect {
    const char* address;
    const char* code;
    uint32_t index;
    const char* name;
};

// Uses EXPECT, so one wrong address does not hide the others; each message names the address.
void ExpectLookups(const LandivoTable& table, std::initializer_list<Expect> cases)
{
    for (const Expect& c : cases) {
        LandivoMatch match = table.Lookup(Ip(c.address));
        EXPECT_STREQ(match.country->szCode, c.code) << c.address;
        EXPECT_EQ(match.country->nFlagIndex, c.index) << c.address;
        EXPECT_STREQ(match.country->szName, c.name) << c.address;
    }
}

// AU and CN adjoin while the other rows have gaps between them. With the gaps at both ends of the
// address space this makes ten ranges, five of them with a country.
const char kSmallCsv[] =
    "16777216,16777471,AU\n"      // 1.0.0.0-1.0.0.255
    "16777472,16778239,CN\n"      // 1.0.1.0-1.0.3.255
    "134744064,134744319,US\n"    // 8.8.8.0-8.8.8.255
    "3232235520,3232301055,KR\n"  // 192.168.0.0-192.168.255.255 (as a test range)
    "3238002688,3238008831,NL\n"; // 193.0.0.0-193.0.23.255

} // namespace

TEST(LandivoTable, LooksUpRangesAndGaps)
{
    std::unique_ptr<LandivoTable> table = Convert(kSmallCsv);
    ASSERT_TRUE(table);
    ExpectLookups(*table, {
        {"1.0.0.0", "au", 8, "Australia"},
        {"1.0.0.255", "au", 8, "Australia"},
        {"1.0.1.0", "cn", 37, "China"},
        {"1.0.3.255", "cn", 37, "China"},
        {"1.0.4.0", "zz", 175, "Unknown"},       // just past the data
        {"0.255.255.255", "zz", 175, "Unknown"}, // just before it
        {"0.0.0.0", "zz", 175, "Unknown"},
        {"8.8.8.8", "us", 163, "United States"},
        {"8.8.7.255", "zz", 175, "Unknown"},
        {"8.8.9.0", "zz", 175, "Unknown"},
        {"192.168.1.1", "kr", 90, "South Korea"}, // common name, not "Korea, Republic of"
        {"193.0.23.255", "nl", 118, "Netherlands"},
        {"193.0.24.0", "zz", 175, "Unknown"},
        {"255.255.255.255", "zz", 175, "Unknown"},
    });

    // The match gives the bounds of the whole range, not just the address asked for.
    LandivoMatch match = table->Lookup(Ip("1.0.2.7"));
    EXPECT_EQ(match.first, Ip("1.0.1.0"));
    EXPECT_EQ(match.last, Ip("1.0.3.255"));
    // A gap is a range as well: it runs from just after US to just before KR.
    match = table->Lookup(Ip("100.1.2.3"));
    EXPECT_EQ(match.first, Ip("8.8.9.0"));
    EXPECT_EQ(match.last, Ip("192.167.255.255"));
    // Gaps are left out of this count.
    EXPECT_EQ(table->CountryRangeCount(), 5u);
}

TEST(LandivoTable, CodesOutsideTheFlagTableKeepTheirNameAndCodeWithTheNeutralFlag)
{
    // Serbia, Kosovo and Timor-Leste have no flag of their own; withdrawn and
    // non-ISO codes of the flag table still have names.
    std::unique_ptr<LandivoTable> table = Convert(
        "16777216,16777471,RS\n"
        "16777472,16777727,XK\n"
        "16777728,16777983,TL\n"
        "16777984,16778239,YU\n"
        "16778240,16778495,GB\n"
        "16778496,16778751,UK\n"
        "16778752,16779007,EU\n");
    ASSERT_TRUE(table);
    // Each row covers 256 addresses, so the third number of the address is the position of the
    // row. GB and UK share a name but keep separate codes and flag indexes.
    ExpectLookups(*table, {
        {"1.0.0.1", "rs", 175, "Serbia"},
        {"1.0.1.1", "xk", 175, "Kosovo"},
        {"1.0.2.1", "tl", 175, "Timor-Leste"},
        {"1.0.3.1", "yu", 172, "Yugoslavia, (Socialist) Federal Republic of"},
        {"1.0.4.1", "gb", 59, "United Kingdom"},
        {"1.0.5.1", "uk", 162, "United Kingdom"},
        {"1.0.6.1", "eu", 53, "European Union"},
    });
}

TEST(LandivoTable, SkipsMalformedRowsAndMapsUnknownCodesToNoCountry)
{
    LandivoConvertStats stats;
    std::unique_ptr<LandivoTable> table = Convert(
        "ip_range_start, ip_range_end, country_code\r\n" // a header line
        "1.0.0.0,1.0.0.255,AU\n"                        // dotted, not numeric
        "16777216,16777471\n"                           // two fields
        "16777216,16777471,AU,extra\n"                  // four fields
        "16777216,16777471,A\n"
        "16777216,16777471,AUS\n"
        "16777216,16777471,A1\n"
        "16777216,16777471,\n"
        "-5,16777471,AU\n"
        "16777216,4294967296,AU\n"                      // past 32 bits
        "16777216,99999999999999999999,AU\n"
        "16777216,0x1000000,AU\n"
        "16777471,16777216,AU\n"                        // reversed
        "\n"
        "  16777216 , 16777471 , au \r\n"               // spaces, lower case, CRLF: fine
        "16777472,16777727,QQ\n"                        // well-formed, no such country
        "16777728,16777983,ZZ\n"
        "16777984,16778239,JP",                         // no final newline
        &stats);
    ASSERT_TRUE(table);
    // The blank line is not counted. The rest adds up: 13 skipped, 2 with unknown codes (QQ and
    // ZZ) and 2 with a country (AU and JP) make 17.
    EXPECT_EQ(stats.rows, 17u);
    EXPECT_EQ(stats.skipped, 13u);
    EXPECT_EQ(stats.unknownCodes, 2u);
    EXPECT_EQ(stats.countryRows, 2u);
    ExpectLookups(*table, {
        {"1.0.0.7", "au", 8, "Australia"},
        {"1.0.1.7", "zz", 175, "Unknown"},
        {"1.0.2.7", "zz", 175, "Unknown"},
        {"1.0.3.7", "jp", 84, "Japan"},
    });
}

TEST(LandivoTable, OverlapsAreClippedInFavourOfTheEarlierStart)
{
    LandivoConvertStats stats;
    // Sorted by start, DE 100-200 comes first and takes all it covers. IT and US lie inside it and
    // vanish, and JP keeps only what is left after 200. FR then ends at 400, so ES starts at 401.
    std::unique_ptr<LandivoTable> table = Convert(
        "300,400,FR\n" // out of order
        "100,200,DE\n"
        "150,250,JP\n" // overlaps DE: keeps 201-250
        "120,180,US\n" // inside DE: dropped
        "100,110,IT\n" // same start as DE, later in the file: dropped
        "400,500,ES\n", // shares 400 with FR: keeps 401-500
        &stats);
    ASSERT_TRUE(table);
    // Both kinds count as clipped: JP and ES were shortened, US and IT dropped.
    EXPECT_EQ(stats.clipped, 4u);
    // Addresses on both sides of each border, where an error by one would show.
    const std::pair<uint32_t, const char*> cases[] = {
        {99, "zz"}, {100, "de"}, {150, "de"}, {180, "de"}, {200, "de"}, {201, "jp"}, {250, "jp"},
        {251, "zz"}, {299, "zz"}, {300, "fr"}, {400, "fr"}, {401, "es"}, {500, "es"}, {501, "zz"},
    };
    for (auto [ip, code] : cases)
        EXPECT_STREQ(table->Lookup(ip).country->szCode, code) << ip;
}

TEST(LandivoTable, MergesNeighboursAndCoversTheWholeAddressSpace)
{
    // The last row ends at the highest address, where adding one to a 32-bit number would wrap
    // round to 0.
    std::unique_ptr<LandivoTable> table = Convert(
        "0,99,DE\n"
        "100,199,DE\n"  // continues the row before
        "200,4294967295,FR\n");
    ASSERT_TRUE(table);
    // The two DE rows become one range, 0-199, and FR takes the rest, so no gap is left.
    EXPECT_EQ(table->RangeCount(), 2u);
    LandivoMatch first = table->Lookup(150);
    EXPECT_EQ(first.first, 0u);
    EXPECT_EQ(first.last, 199u);
    LandivoMatch last = table->Lookup(0xFFFFFFFFu);
    EXPECT_STREQ(last.country->szCode, "fr");
    EXPECT_EQ(last.first, 200u);
    EXPECT_EQ(last.last, 0xFFFFFFFFu);
}

TEST(LandivoTable, NothingUsableGivesAnEmptyButValidTable)
{
    // The last text is a well-formed row, but QQ is no country, so it too ends without country
    // rows.
    for (const char* csv : {"", "\n\n", "garbage\n\x01\x02\xff", "1,2,QQ\n"}) {
        LandivoConvertStats stats;
        std::unique_ptr<LandivoTable> table = Convert(csv, &stats);
        // Having no countries is not an error: the image still loads and answers each address as
        // unknown.
        ASSERT_TRUE(table);
        EXPECT_EQ(stats.countryRows, 0u);
        EXPECT_EQ(table->CountryRangeCount(), 0u);
        EXPECT_STREQ(table->Lookup(Ip("8.8.8.8")).country->szName, "Unknown");
    }
    // The built-in empty table gives the same answers without any image being loaded.
    EXPECT_STREQ(LandivoTable::Empty().Lookup(Ip("8.8.8.8")).country->szCode, "zz");
    EXPECT_EQ(LandivoTable::Empty().CountryRangeCount(), 0u);
}

// The lookup narrows its search by the top 16 bits; compare it with a plain
// scan over many ranges, most of them tiny and crowded around block edges.
TEST(LandivoTable, AgreesWithALinearScan)
{
    // A fixed seed, so a mismatch can be reproduced.
    std::mt19937 random(20240611);
    const char* codes[] = {"US", "DE", "JP", "BR", "RS", "QQ"};
    struct Range {
        uint32_t first, last;
        const char* code;
    };
    std::vector<Range> ranges;
    std::string csv;
    // Counted in 64 bits, so that going past the last address ends the loop instead of wrapping to
    // 0.
    uint64_t next = random() % 1000;
    while (next <= 0xFFFFFFFFull) {
        // About one range in four may be up to 0x30000 = 196608 addresses long, which is three
        // blocks; the others have at most 300.
        uint64_t length = (random() % 4 == 0) ? 1 + random() % 0x30000 : 1 + random() % 300;
        // Cuts a range that would run past the last address.
        uint64_t last = std::min<uint64_t>(next + length - 1, 0xFFFFFFFFull);
        const char* code = codes[random() % 6];
        ranges.push_back({static_cast<uint32_t>(next), static_cast<uint32_t>(last), code});
        csv += std::to_string(next) + "," + std::to_string(last) + "," + code + "\n";
        // About two times in three the next range follows directly; otherwise a gap of up to
        // 0x1FFFF addresses comes first.
        next = last + 1 + (random() % 3 == 0 ? random() % 0x20000 : 0);
        // Rounds up to a multiple of 65536: 0x12345 becomes 0x20000, while 0x20000 stays as it is.
        if (random() % 8 == 0) // starts on a block edge, where the block index turns
            next = (next + 0xFFFF) & ~uint64_t{0xFFFF};
        // From here on each step also jumps 0x100000 addresses, so the rest of the space takes at
        // most 4096 more ranges and the test stays quick.
        if (ranges.size() > 40000)
            next += 0x100000;
    }
    std::unique_ptr<LandivoTable> table = Convert(csv);
    ASSERT_TRUE(table);

    // Finds the answer without the table's block index. The ranges are sorted and do not overlap,
    // so only the last one that starts at or before the address can hold it; if that one ends too
    // early, the address is in a gap.
    auto expected = [&](uint32_t ip) -> std::string {
        auto it = std::upper_bound(ranges.begin(), ranges.end(), ip,
                                   [](uint32_t v, const Range& r) { return v < r.first; });
        if (it == ranges.begin() || std::prev(it)->last < ip)
            return "zz";
        std::string code = std::prev(it)->code;
        if (code == "QQ") // a code without a name; a named one (RS) keeps its code
            return "zz";
        return {static_cast<char>(code[0] + 32), static_cast<char>(code[1] + 32)};
    };
    std::vector<uint32_t> probes;
    for (int i = 0; i < 200000; ++i)
        probes.push_back(static_cast<uint32_t>(random()));
    // The first address of a block and the one before it. For block 0 the subtraction wraps to
    // 0xFFFFFFFF, which is a valid probe as well.
    for (uint32_t block = 0; block < 65536; block += 7) {
        probes.push_back(block << 16);
        probes.push_back((block << 16) - 1);
    }
    // Both ends of every fifth range and the address just after it, where the answer may change.
    for (size_t i = 0; i < ranges.size(); i += 5) {
        probes.push_back(ranges[i].first);
        probes.push_back(ranges[i].last);
        probes.push_back(ranges[i].last + 1);
    }
    probes.push_back(0);
    probes.push_back(0xFFFFFFFFu);

    int mismatches = 0;
    for (uint32_t ip : probes) {
        LandivoMatch match = table->Lookup(ip);
        // Neighbours with the same code are merged, so the match can be wider than the generated
        // range. The test therefore asks only that it contains the address.
        if (match.country->szCode != expected(ip) || ip < match.first || ip > match.last) {
            // Only the first five are printed, but all are counted.
            if (++mismatches <= 5)
                ADD_FAILURE() << "address " << ip << ": got " << match.country->szCode << ", expected "
                              << expected(ip);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(LandivoTable, DamagedImagesAreRefused)
{
    const std::string good = ConvertCountryCsv(kSmallCsv);
    // The undamaged image has to load, or the refusals below would prove nothing.
    ASSERT_TRUE(LoadOrFail(good));
    // Header: "LNDV", version, range count, code count; starts from byte 16.
    auto patched = [&](size_t offset, std::string bytes) {
        // Overwrites bytes in place and keeps the length, so a patched image is never refused
        // merely for being cut or extended.
        std::string image = good;
        image.replace(offset, bytes.size(), bytes);
        return image;
    };
    // The low byte of the count comes first, and ten ranges fit in it.
    const uint32_t rangeCount = static_cast<uint8_t>(good[8]); // small table: one byte
    // Each start takes four bytes, followed by one byte per range that names its code. With ten
    // ranges the numbers begin at 16 + 40 = 56 and the codes at 66.
    const size_t numbersAt = 16 + rangeCount * 4;
    const size_t codesAt = numbersAt + rangeCount;
    // Strings with zero bytes are given an explicit length, or they would end at the first zero.
    // Offset 16 is the first start and offset 20 the second, so the order checks patch only the
    // second.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"header only, cut", good.substr(0, 15)},
        {"bad magic", patched(0, "LNDW")},
        {"other version", patched(4, std::string("\x02\0\0\0", 4))},
        {"no ranges", patched(8, std::string("\0\0\0\0", 4))},
        {"range count too large", patched(8, std::string("\xff\xff\xff\x7f", 4))},
        {"code count above 255", patched(12, std::string("\x00\x01\0\0", 4))},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte extra", good + "x"},
        {"first range not at 0", patched(16, std::string("\x01\0\0\0", 4))},
        {"starts out of order", patched(20, std::string("\xff\xff\xff\xff", 4))},
        {"start repeated", patched(20, std::string("\0\0\0\0", 4))},
        {"code number past the codes", patched(numbersAt, "\x06")}, // five codes
        {"code not letters", patched(codesAt, "A1")},
    };
    for (const auto& [what, image] : cases) {
        std::string error;
        EXPECT_FALSE(LandivoTable::Load(image, error)) << what;
        // A refusal must also give a reason.
        EXPECT_FALSE(error.empty()) << what;
    }
    // Every cut of a good image is refused.
    for (size_t length = 0; length < good.size(); ++length) {
        std::string error;
        EXPECT_FALSE(LandivoTable::Load(std::string_view(good).substr(0, length), error)) << length;
    }
}

TEST(LandivoTable, FormatsTheRangeText)
{
    // The longest possible text is 15 + 1 + 15 = 31 characters plus the terminator, well inside
    // the 60 bytes. The last case mixes zeros with numbers of one, two and three digits, which
    // must come out without padding.
    const std::tuple<uint32_t, uint32_t, const char*> cases[] = {
        {0, 0xFFFFFFFFu, "0.0.0.0-255.255.255.255"},
        {Ip("1.0.1.0"), Ip("1.0.3.255"), "1.0.1.0-1.0.3.255"},
        {Ip("10.200.9.100"), Ip("100.20.0.9"), "10.200.9.100-100.20.0.9"},
    };
    for (auto [first, last, text] : cases) {
        char out[60];
        FormatAddressRange(first, last, out);
        EXPECT_STREQ(out, text);
    }
}
