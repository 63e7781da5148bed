// buddies.dat read, written and read again: the same buddies come back.
#include "FuzzSupport.h"

#include "buddies/BuddyFile.h"
#include "core/Paths.h"

#include <cstring>
#include <vector>

namespace {

// Writes the input as buddies.dat, reads it, saves the result and requires a second read to give
// the same list. Records are compared through their file images, so only what the file stores
// counts, not padding or other bytes of the struct in memory. UsePrivateRoot comes first because
// the paths lead into the user folder.
bool SameRecords(const std::vector<BUDDY_INFO>& a, const std::vector<BUDDY_INFO>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        uint8_t imageA[BUDDY_RECORD_SIZE];
        uint8_t imageB[BUDDY_RECORD_SIZE];
        WriteBuddyRecord(a[i], imageA);
        WriteBuddyRecord(b[i], imageB);
        if (std::memcmp(imageA, imageB, BUDDY_RECORD_SIZE) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsePrivateRoot();
    WriteUserFile("buddies.dat", InputText(data, size));
    std::vector<BUDDY_INFO> first;
    FUZZ_REQUIRE(ReadBuddyFile(UserDataPath("buddies.dat"), first), "buddies.dat did not open");
    // Whole-number division: an incomplete record at the end is not counted, so two and a half
    // records must give 2.
    FUZZ_REQUIRE(first.size() == size / BUDDY_RECORD_SIZE, "a whole record was not read");
    FUZZ_REQUIRE(WriteBuddyFile(UserDataPath("buddies.dat"), first), "buddies.dat was not written");
    std::vector<BUDDY_INFO> second;
    ReadBuddyFile(UserDataPath("buddies.dat"), second);
    FUZZ_REQUIRE(SameRecords(first, second), "saved buddies read back different");
    return 0;
}
