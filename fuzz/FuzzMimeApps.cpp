// mimeapps.list merging: the input is the existing file.
#include "FuzzSupport.h"

#include "launch/DesktopEntry.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::string> kTypes = {"x-scheme-handler/et", "x-scheme-handler/q3"};
    const std::string merged = MergeDefaultApplications(InputText(data, size), kTypes, "valtorin.desktop");
    // Registering twice must leave the file as registering once did.
    FUZZ_REQUIRE(MergeDefaultApplications(merged, kTypes, "valtorin.desktop") == merged,
                 "merging a second time changed mimeapps.list");
    return 0;
}
