// A country table file image as the loader reads it at start.
#include "FuzzSupport.h"

#include "landivo/LandivoTable.h"

#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    std::unique_ptr<LandivoTable> table = LandivoTable::Load(InputText(data, size), error);
    if (!table) {
        FUZZ_REQUIRE(!error.empty(), "a refused table gives no reason");
        return 0;
    }
    // Addresses from the input's last bytes, and both ends of the space.
    uint32_t probes[4] = {0u, 0xFFFFFFFFu, 0u, 0u};
    std::memcpy(&probes[2], data + size - (size >= 8 ? 8 : size), size >= 8 ? 8 : size);
    for (uint32_t ip : probes) {
        LandivoMatch match = table->Lookup(ip);
        FUZZ_REQUIRE(match.country != nullptr, "a lookup gave no country");
        FUZZ_REQUIRE(match.first <= ip && ip <= match.last, "a lookup matched a range without the address");
    }
    return 0;
}
