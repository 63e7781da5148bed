#include "browse/FilterTreeFile.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "platform/AtomicFile.h"
#include "platform/UserFileRead.h"
#include "storage/Settings.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unistd.h>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

constexpr const char* kTreeFile = "treeviewcfg.xml";
constexpr const char* kNewTreeFile = "treeviewcfg.new";
constexpr size_t kMaxNameLength = 49;
// tinyxml2 refuses deeper documents anyway; this keeps our own recursion
// bounded should that limit ever be raised.
constexpr int kMaxDepth = 100;

std::string Cut(const char* text, size_t length)
{
    std::string s(text ? text : "");
    if (s.size() > length)
        s.resize(length);
    return s;
}

std::string VersionOf(const XMLElement* root)
{
    return Cut(root->Attribute("Version"), sizeof(TreeViewVersion) - 1);
}

// A decimal attribute; missing, malformed or out of range reads as 0.
int32_t ReadInt(const XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    if (!text) {
        LogMessage(LOG_SYSCALL, "Error finding XML attributename = %s", name);
        return 0;
    }
    while (*text == ' ' || *text == '\t')
        ++text;
    int64_t number = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, number);
    if (ec != std::errc() || ptr == text || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        LogMessage(LOG_SYSCALL, "Bad XML attribute value %s = %.40s", name, text);
        return 0;
    }
    return static_cast<int32_t>(number);
}

// Text attribute cut to the record's length; `missing` when absent.
std::string ReadText(const XMLElement* element, const char* name, const char* missing)
{
    const char* text = element->Attribute(name);
    if (!text)
        LogMessage(LOG_SYSCALL, "Error finding XML attributename = %s", name);
    return text ? Cut(text, kMaxNameLength) : missing;
}

// The attributes are read in this order, which is also the order of their log lines.
TREE_ITEM_RECORD ReadRecord(const XMLElement* e, int32_t level)
{
    TREE_ITEM_RECORD r;
    r.name = ReadText(e, "name", "No name value found in xml file!");
    r.tag = e->Name() ? e->Name() : "";
    const int32_t game = ReadInt(e, "game");
    // Out of range belongs to no game rather than to a wrapped one.
    r.game = static_cast<int8_t>(game >= -128 && game <= 127 ? game : -1);
    r.type = ReadInt(e, "type");
    r.icon = ReadInt(e, "icon");
    if (r.type == TREE_TYPE_GAME_ICON)
        r.icon = GameIconIndex(r.game);
    r.action = ReadInt(e, "action");
    r.value = ReadInt(e, "value");
    r.strval = ReadText(e, "strval", "zz");
    r.state = ReadInt(e, "state");
    r.expanded = static_cast<uint8_t>(ReadInt(e, "expanded") != 0 ? 1 : 0);
    r.level = level;
    return r;
}

// Appends `first` and its following siblings, each followed by everything
// below it; the items directly under TreeItems are depth 1, level 2.
void ReadItems(const XMLElement* first, int parent, int depth, std::vector<TreeFileItem>& items)
{
    if (depth > kMaxDepth) {
        LogMessage(LOG_INTERNAL, "Filter tree nested deeper than %d levels; the rest is left out.", kMaxDepth);
        return;
    }
    for (const XMLElement* e = first; e; e = e->NextSiblingElement()) {
        const int index = static_cast<int>(items.size());
        items.push_back({ReadRecord(e, depth + 1), parent});
        if (const XMLElement* child = e->FirstChildElement())
            ReadItems(child, index, depth + 1, items);
    }
}

enum class TreeLoad { Loaded, Missing, Rejected };

// Reads and parses one tree file. A file that is no regular file or too big
// is rejected like one that does not parse.
TreeLoad LoadTreeDocument(const std::string& path, XMLDocument& doc)
{
    // The shipped layout is a few KiB; this allows some 20,000 items.
    constexpr size_t kMaxTreeBytes = 4 << 20;
    doc.Clear();
    std::string bytes;
    UserFileRead read = ReadUserFile(path, kMaxTreeBytes, bytes);
    if (read.status == UserFileStatus::Missing)
        return TreeLoad::Missing;
    if (read.Refused()) {
        LogMessage(LOG_INTERNAL, "TreeView config file %s %s", path.c_str(), read.Problem().c_str());
        return TreeLoad::Rejected;
    }
    return doc.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS ? TreeLoad::Loaded
                                                                            : TreeLoad::Rejected;
}

// The shipped layout is about to take the place of a damaged user file: keep
// the damaged one for the user to look at, as the server lists do.
void SetAsideDamagedTree(const std::string& path)
{
    const std::string backup = path + "_backup";
    ::unlink(backup.c_str());
    if (std::rename(path.c_str(), backup.c_str()) == 0)
        LogMessage(LOG_INTERNAL, "Damaged TreeView config file %s kept as %s", path.c_str(), backup.c_str());
}

// The user's tree file, else the program folder's; false when neither loads.
bool LoadUserOrProgramTree(XMLDocument& doc)
{
    const std::string userPath = UserDataPath(kTreeFile);
    LogMessage(LOG_MILESTONE, "Trying to load TreeView from %s", userPath.c_str());
    const TreeLoad user = LoadTreeDocument(userPath, doc);
    if (user == TreeLoad::Loaded)
        return true;
    LogMessage(LOG_INTERNAL, "Error loading config file for TreeView from %s", userPath.c_str());
    if (user == TreeLoad::Rejected)
        SetAsideDamagedTree(userPath);
    const std::string exePath = ExeFolderPath(kTreeFile);
    if (LoadTreeDocument(exePath, doc) != TreeLoad::Loaded) {
        LogMessage(LOG_INTERNAL, "Second error loading config file for TreeView from %s", exePath.c_str());
        return false;
    }
    LogMessage(LOG_MILESTONE, "Loaded config file for TreeView from %s", exePath.c_str());
    return true;
}

} // namespace

TreeFileContent ReadFilterTreeFile()
{
    TreeFileContent content;
    XMLDocument doc;
    if (!LoadUserOrProgramTree(doc))
        return content;

    const XMLElement* root = doc.FirstChildElement();
    if (!root) {
        LogMessage(LOG_INTERNAL, "Error finding first element in treeviewcfg.xml file.");
        content.status = TreeFileStatus::Damaged;
        return content;
    }
    if (!root->Attribute("Version"))
        LogMessage(LOG_SYSCALL, "Error finding XML attributename = %s", "Version");
    CopyText(TreeViewVersion, VersionOf(root));
    if (TreeViewVersion[0])
        LogMessage(LOG_MILESTONE, "Current treeview cfg version is %s.", TreeViewVersion);

    XMLDocument newDoc;
    const std::string current(TreeViewVersion);
    if (CheckNewTreeVersion(current.c_str()) == 0) {
        if (LoadTreeDocument(ExeFolderPath(kNewTreeFile), newDoc) == TreeLoad::Loaded) {
            root = newDoc.FirstChildElement();
            if (!root) {
                LogMessage(LOG_INTERNAL, "Error finding first element in NEW treeviewcfg file.");
                content.status = TreeFileStatus::Damaged;
                return content;
            }
            content.upgraded = true;
        } else {
            LogMessage(LOG_INTERNAL, "Error loading NEW treeviewcfg file.");
        }
    }

    for (const XMLElement* items = root->FirstChildElement("TreeItems"); items;
         items = items->NextSiblingElement("TreeItems"))
        ReadItems(items->FirstChildElement(), -1, 1, content.items);
    content.status = TreeFileStatus::Read;
    return content;
}

int CheckNewTreeVersion(const char* version)
{
    const std::string path = ExeFolderPath(kNewTreeFile);
    LogMessage(LOG_MILESTONE, "Trying to load NEW TreeView from %s", path.c_str());
    XMLDocument doc;
    if (LoadTreeDocument(path, doc) != TreeLoad::Loaded) {
        LogMessage(LOG_INTERNAL, "Error loading NEW config file for TreeView from %s", path.c_str());
        return 1;
    }
    const XMLElement* root = doc.FirstChildElement();
    if (!root) {
        LogMessage(LOG_INTERNAL, "Error finding first element in NEW treeviewcfg.new file.");
        return 1;
    }
    const std::string newVersion = VersionOf(root);
    LogMessage(LOG_MILESTONE, "Detected NEW treeview cfg version is %s ", newVersion.c_str());
    const std::string current = version ? version : "";
    // Plain byte order on purpose: "1.10" is older than "1.9" here.
    if (std::strcmp(newVersion.c_str(), current.c_str()) <= 0)
        return 2;
    LogMessage(LOG_MILESTONE, "New version detected %s != %s", newVersion.c_str(), current.c_str());
    CopyText(TreeViewVersion, newVersion);
    return 0;
}

void WriteFilterTreeFile(const std::vector<TREE_ITEM_RECORD>& records)
{
    LogMessage(LOG_SYSCALL, "Saving treeview state!");
    XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\""));
    XMLElement* root = doc.NewElement("VLTRtvcfg");
    root->SetAttribute("Version", TreeViewVersion);
    doc.InsertEndChild(root);
    root->InsertEndChild(doc.NewComment("Settings for Valtorin treeview."));
    XMLElement* items = doc.NewElement("TreeItems");
    root->InsertEndChild(items);

    // Nesting by level: each open run knows its level, the element its items
    // go into, and the element written last (the parent of a deeper record).
    struct Run {
        int32_t level;
        XMLElement* parent;
        XMLElement* last;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < records.size(); ++i) {
        const TREE_ITEM_RECORD& r = records[i];
        if (runs.empty())
            runs.push_back({r.level, items, nullptr});
        while (runs.size() > 1 && r.level < runs.back().level)
            runs.pop_back();
        if (r.level > runs.back().level && runs.back().last)
            runs.push_back({r.level, runs.back().last, nullptr});
        Run& run = runs.back();
        XMLElement* e = doc.NewElement(r.tag.empty() ? "Item" : r.tag.c_str());
        e->SetAttribute("name", r.name.c_str());
        e->SetAttribute("strval", r.strval.c_str());
        e->SetAttribute("value", r.value);
        e->SetAttribute("icon", r.icon);
        e->SetAttribute("expanded", static_cast<int>(r.expanded));
        e->SetAttribute("type", r.type);
        e->SetAttribute("state", r.state);
        e->SetAttribute("game", static_cast<int>(r.game));
        e->SetAttribute("action", r.action);
        run.parent->InsertEndChild(e);
        run.last = e;
        const std::string indent(static_cast<size_t>(std::clamp(r.level, 0, kMaxDepth + 2)), ' ');
        LogMessage(LOG_OPERATION, "%s %d %d %s %s Action %d level:%d", indent.c_str(), static_cast<int>(i),
                   r.level, r.tag.c_str(), r.name.c_str(), r.action, r.level);
    }

    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    WriteFileAtomically(UserDataPath(kTreeFile), std::string_view(printer.CStr(), printer.CStrSize() - 1));
}
