// The filter tree file, read as the tree reads it at start and written back.
#include "FuzzSupport.h"

#include "browse/FilterTreeFile.h"

#include <vector>

// Reads the input as the filter tree file, checks the order of its items and writes the records
// back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsePrivateRoot();
    // A backup left by an earlier input must not play a part in this one.
    RemoveUserFile("treeviewcfg.xml_backup");
    WriteUserFile("treeviewcfg.xml", InputText(data, size));
    TreeFileContent content = ReadFilterTreeFile();
    if (content.status != TreeFileStatus::Read)
        return 0;
    std::vector<TREE_ITEM_RECORD> records;
    records.reserve(content.items.size());
    for (const TreeFileItem& item : content.items) {
        // records.size() is this item's own position: item 3 may name -1 (no parent), 0, 1 or 2,
        // and the first item only -1.
        FUZZ_REQUIRE(item.parent >= -1 && item.parent < static_cast<int>(records.size()),
                     "an item's parent is not an earlier item");
        records.push_back(item.record);
    }
    WriteFilterTreeFile(records);
    return 0;
}
