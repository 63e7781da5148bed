#pragma once
// The filter tree's file, "treeviewcfg.xml": reading it (the user data folder
// first, then the program folder), the upgrade to a newer shipped
// "treeviewcfg.new", and writing it back. The file side knows documents and
// records; building the shown tree from them is the model's job.
// Runs on the user-interface thread (TreeViewVersion is that thread's alone).
#include "browse/FilterTreeRecord.h"

#include <vector>

// An item as read, in document order.
struct TreeFileItem {
    TREE_ITEM_RECORD record; // no handle yet
    int parent = -1;         // list position of the enclosing item; -1 directly under TreeItems
};

enum class TreeFileStatus {
    Read,     // the items below are the tree
    Missing,  // neither folder has a readable tree file
    Damaged,  // a file was read but has no root element
};

struct TreeFileContent {
    TreeFileStatus status = TreeFileStatus::Missing;
    std::vector<TreeFileItem> items;
    // The shipped newer layout replaced the user's; its ticks come with it.
    bool upgraded = false;
};

// Reads the tree file and sets TreeViewVersion from it (or from the newer
// shipped file that replaces it). A user file that cannot be read or parsed
// is set aside as "treeviewcfg.xml_backup" before the program folder's
// takes its place.
TreeFileContent ReadFilterTreeFile();

// 0 when "treeviewcfg.new" is newer than `version` (and becomes the current
// version), 2 when it is not, 1 when it cannot be read.
int CheckNewTreeVersion(const char* version);

// Writes `records`, nested by their levels, to "treeviewcfg.xml" in the user
// data folder under TreeViewVersion.
void WriteFilterTreeFile(const std::vector<TREE_ITEM_RECORD>& records);
