#pragma once
// The library's C++ side: the converted table, its loader and the converter.
// Everything here works on bytes in memory, so it is tested without files.
//
// Table file layout (little-endian):
//    0  "LNDV"
//    4  uint32 format version (1)
//    8  uint32 range count n (at least 1)
//   12  uint32 code count k (at most 255)
//   16  n x uint32 range starts: the first is 0, each greater than the one
//       before; a range ends where the next one starts, the last at
//       255.255.255.255, so every address is in exactly one range
//       n x uint8 code numbers: 0 = no country, 1..k = the codes below
//       k x 2 bytes lower-case letters, the codes numbered 1..k
// Addresses the source does not cover lie in ranges with code number 0.
#include "landivo/Landivo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a lookup answers. For a code outside the flag table szCode is "zz" and
// nFlagIndex 175, while szName still names the country.
struct LandivoCountry {
    char szCode[4];
    uint32_t nFlagIndex;
    const char* szName; // static text
};

struct LandivoMatch {
    const LandivoCountry* country;
    uint32_t first; // the range that holds the address
    uint32_t last;
};

class LANDIVO_API LandivoTable {
public:
    // Checks and loads a table file image. On any fault returns null and says
    // why in `error`.
    static std::unique_ptr<LandivoTable> Load(std::string_view bytes, std::string& error);

    // The table that knows no address.
    static const LandivoTable& Empty();

    LandivoMatch Lookup(uint32_t ip) const;

    // Ranges that name a country (0 for a table that knows no address).
    uint32_t CountryRangeCount() const { return m_countryRanges; }
    uint32_t RangeCount() const { return static_cast<uint32_t>(m_starts.size()); }

    // Heap bytes held by the table.
    size_t MemoryBytes() const;

private:
    LandivoTable() = default;

    std::vector<uint32_t> m_starts;
    std::vector<uint8_t> m_codeNumbers;
    std::vector<LandivoCountry> m_countries; // by code number; 0 = unknown
    // For each value of the top 16 address bits, the range holding the first
    // address of that block, so a lookup searches only a handful of ranges.
    std::vector<uint32_t> m_blockFirstRange;
    uint32_t m_countryRanges = 0;
};

// The answer for addresses in no range.
LANDIVO_API const LandivoCountry& LandivoUnknownCountry();

struct LandivoConvertStats {
    size_t rows = 0;         // non-empty lines read
    size_t skipped = 0;      // malformed numbers or codes, reversed ranges
    size_t unknownCodes = 0; // well-formed codes with no known country, kept as no country
    size_t clipped = 0;      // rows cut (or dropped) because an earlier row covered them
    size_t countryRows = 0;  // rows that ended up naming a country
};

// Converts "start,end,CC" lines (inclusive numeric IPv4 ranges, as in
// dbip-country-ipv4-num.csv) into a table file image. Rows may come in any
// order; where rows overlap, the one starting first keeps the shared addresses.
LANDIVO_API std::string ConvertCountryCsv(std::string_view csv, LandivoConvertStats* stats = nullptr);

// "a.b.c.d-a.b.c.d" into `out` (at least 40 bytes: the text takes up to 32).
LANDIVO_API void FormatAddressRange(uint32_t first, uint32_t last, char* out);
