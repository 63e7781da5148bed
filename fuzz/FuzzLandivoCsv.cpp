// The country data conversion: whatever the CSV holds, the table it gives
// loads and answers every address with the range that holds it.
#include "FuzzSupport.h"

#include "landivo/LandivoTable.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LandivoConvertStats stats;
    const std::string image = ConvertCountryCsv(InputText(data, size), &stats);
    FUZZ_REQUIRE(stats.skipped <= stats.rows && stats.countryRows <= stats.rows,
                 "more rows counted than read");
    if (image.empty())
        return 0;
    std::string error;
    std::unique_ptr<LandivoTable> table = LandivoTable::Load(image, error);
    FUZZ_REQUIRE(table != nullptr, "a converted table does not load");
    FUZZ_REQUIRE(table->CountryRangeCount() <= table->RangeCount(), "more country ranges than ranges");
    for (uint32_t ip : {0u, 0x7F000001u, 0xC0000201u, 0xFFFFFFFFu}) {
        LandivoMatch match = table->Lookup(ip);
        FUZZ_REQUIRE(match.first <= ip && ip <= match.last, "a lookup matched a range without the address");
    }
    return 0;
}
