// update.xml, the description of the newest version.
#include "FuzzSupport.h"

#include "core/Paths.h"
#include "update/UpdateDescription.h"

// Writes each input to update.xml in the private root, parses it from that file, and on success
// checks the file cap and runs the name and version helpers, whose results are ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsePrivateRoot();
    WriteUserFile("update.xml", InputText(data, size));
    UpdateDescription description;
    if (ReadUpdateDescription(UserDataPath("update.xml"), description)) {
        FUZZ_REQUIRE(description.files.size() <= kMaxUpdateFiles, "more files than the cap");
        for (const UpdateFileEntry& file : description.files)
            HasFolderPart(file.fileName);
        IsNewerVersion(description.version);
    }
    return 0;
}
