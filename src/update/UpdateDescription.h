#pragma once
// update.xml, the maker's description of the newest version: its version text
// and the files that make it up.
#include <tinyxml2.h>

#include <cstddef>
#include <string>
#include <vector>

// No more files than this are taken from one description.
inline constexpr size_t kMaxUpdateFiles = 10;

struct UpdateFileEntry {
    std::string fileName; // local name in the user data folder and last part of its address
    std::string dest;     // read and not used
    std::string md5;      // as listed, any letter case
    int exec = 0;         // non-zero: start this file once it is verified
};

struct UpdateDescription {
    std::string version; // empty when the root has no Version text
    std::vector<UpdateFileEntry> files;
};

// Reads `path`. False when the file does not load as XML or has no root element.
bool ReadUpdateDescription(const std::string& path, UpdateDescription& out);

// The text of the first element named `name` among `start` and its following
// siblings, cut to `size` - 1 characters; empty when there is none. An
// element's text is its first child node's value.
std::string FindSiblingText(const tinyxml2::XMLElement* start, const char* name, size_t size);

// The decimal value of that element's text, stored in *out and returned; 0
// and *out unchanged when there is none.
int FindSiblingInt(const tinyxml2::XMLElement* start, const char* name, int* out);

// The maker's version text is newer than ours: a plain byte-wise comparison,
// as the update site has always compared them ("5.6" and "5.540" are newer
// than "5.54", "10.0" is not).
bool IsNewerVersion(const std::string& version);

// A file name with a folder or drive part ("../x", "a/b", "a\\b", "C:x").
// Such a name would write outside the user data folder.
bool HasFolderPart(const std::string& fileName);
