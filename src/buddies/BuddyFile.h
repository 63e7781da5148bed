#pragma once
// buddies.dat: no header, no count, one 576-byte record per buddy in list
// order.
#include "buddies/BuddyInfo.h"

#include <string>
#include <vector>

// Appends the buddies of the file at `path` to `out`. False when the file
// does not exist. A file that is no regular file, too big or unreadable is
// logged and gives no buddies. A trailing piece shorter than a record is
// ignored.
bool ReadBuddyFile(const std::string& path, std::vector<BUDDY_INFO>& out);

// Replaces the file with one record per buddy. False, and the old file
// untouched, when it cannot be written.
bool WriteBuddyFile(const std::string& path, const std::vector<BUDDY_INFO>& buddies);
