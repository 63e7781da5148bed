/*
 * Turns update.xml into an UpdateDescription and answers questions about its texts.
 * ReadUpdateDescription walks the elements under the root and fills one entry per file through the
 * FindSibling helpers, which all end in TextOf, where lengths are cut. Missing fields become empty
 * text or zero instead of failing the read, so callers have to cope with blank names and digests.
 */
#include "update/UpdateDescription.h"

#include "core/Version.h"

#include <cstdlib>
#include <cstring>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

// Cut lengths of the fields, as the description has always been read.
constexpr size_t kVersionSize = 50;
// Sizes count a terminating zero as in a char array, so 256 keeps at most 255 characters.
constexpr size_t kFileNameSize = 256;
constexpr size_t kDestSize = 50;
constexpr size_t kMd5Size = 256;

// The search includes `start` itself and accepts null; among duplicates the first one wins. Names
// must match in letter case.
const XMLElement* FindSibling(const XMLElement* start, const char* name)
{
    for (const XMLElement* e = start; e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), name) == 0)
            return e;
    }
    return nullptr;
}

std::string TextOf(const XMLElement* element, size_t size)
{
    const XMLNode* first = element ? element->FirstChild() : nullptr;
    const char* value = first ? first->Value() : nullptr;
    // The zero test also keeps `size - 1` below from wrapping around to a huge value.
    if (!value || size == 0)
        return {};
    std::string text(value);
    if (text.size() > size - 1)
        text.resize(size - 1);
    return text;
}

// A File entry starts a list of child elements; one that starts with text or
// nothing ends the list of files.
bool StartsWithElement(const XMLElement* file)
{
    // ToElement gives null for text and comment nodes, so an entry that opens with a comment ends
    // the list as well.
    const XMLNode* first = file->FirstChild();
    return first && first->ToElement();
}

} // namespace

std::string FindSiblingText(const XMLElement* start, const char* name, size_t size)
{
    return TextOf(FindSibling(start, name), size);
}

int FindSiblingInt(const XMLElement* start, const char* name, int* out)
{
    const XMLElement* found = FindSibling(start, name);
    if (!found)
        return 0;
    *out = std::atoi(TextOf(found, 256).c_str());
    // A result of 0 can mean a missing element, a listed 0 or text that does not start with a
    // number.
    return *out;
}

bool ReadUpdateDescription(const std::string& path, UpdateDescription& out)
{
    // Cleared before loading, so a failed read leaves an empty description and not the previous
    // one.
    out = {};
    XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    const XMLElement* root = doc.RootElement();
    if (!root)
        return false;
    out.version = TextOf(root->FirstChildElement("Version"), kVersionSize);
    // Only the first entry is looked up by the name File; after it the following siblings are
    // taken whatever their name. A Version element placed after the files still ends the list,
    // because it starts with text.
    for (const XMLElement* file = root->FirstChildElement("File");
         file && out.files.size() < kMaxUpdateFiles && StartsWithElement(file); file = file->NextSiblingElement()) {
        const XMLElement* first = file->FirstChildElement();
        UpdateFileEntry entry;
        entry.fileName = FindSiblingText(first, "FileName", kFileNameSize);
        entry.dest = FindSiblingText(first, "Dest", kDestSize);
        entry.md5 = FindSiblingText(first, "MD5", kMd5Size);
        FindSiblingInt(first, "exec", &entry.exec);
        out.files.push_back(std::move(entry));
    }
    return true;
}

bool IsNewerVersion(const std::string& version)
{
    return std::strcmp(version.c_str(), VLTR_VERSION) > 0;
}

bool HasFolderPart(const std::string& fileName)
{
    // The dot names are compared whole, so "a..b" passes while ".." does not.
    return fileName.find_first_of("/\\:") != std::string::npos || fileName == "." || fileName == "..";
}
