// SaveSettings: builds the whole "config.xml" document in memory and replaces
// the file in one step.
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/SettingsLock.h"
#include "core/Text.h"
#include "core/Version.h"
#include "platform/AtomicFile.h"
#include "storage/Settings.h"
#include "storage/SettingsFormat.h"

#include <shared_mutex>
#include <string>
#include <tinyxml2.h>

using tinyxml2::XMLElement;

namespace {

// Run by SaveSettings() before anything is written; null until SetFilterTreeSaveHook() is called,
// and a null hook is skipped.
void (*g_filterTreeSaveHook)() = nullptr;

// Goes into the file as an XML comment, so the text must not hold two hyphens in a row, which XML
// forbids there.
constexpr const char* kHeaderComment =
    " \nSettings for Valtorin\n\nONLY CHANGE VALUES IF YOU KNOW WHAT YOU ARE DOING!\n ";

// Taking the field as an array reference keeps its size known to FieldText(). The std::string is a
// temporary that lives to the end of the statement, which is enough because tinyxml2 copies
// attribute values.
template <size_t N>
void SetTextAttribute(XMLElement* element, const char* name, const char (&field)[N])
{
    element->SetAttribute(name, std::string(FieldText(field)).c_str());
}

void SetValue(XMLElement* entry, int value)
{
    entry->SetAttribute("value", value);
}

// Chosen for character arrays, while int32_t and int8_t values convert to the int overload above.
// AddEntry() passes its value by reference so that an array arrives here with its size, not as a
// bare pointer.
template <size_t N>
void SetValue(XMLElement* entry, const char (&field)[N])
{
    SetTextAttribute(entry, "value", field);
}

// A name/value entry; byte fields go out as signed numbers.
template <typename Value>
void AddEntry(XMLElement* list, const char* element, const char* name, const Value& value)
{
    // The reader finds an entry by its "name" attribute alone, so the element's own tag is free to
    // differ between lists.
    XMLElement* entry = list->InsertNewChildElement(element);
    entry->SetAttribute("name", name);
    SetValue(entry, value);
}

// Writes one list straight from its key table, which ReadSettingsList() also walks: a setting
// added to the table is saved and loaded without further code. Reads AppSettings, so the caller
// holds the settings lock.
template <size_t N>
void AddSettingsList(XMLElement* root, const char* list, const char* element,
                     const SettingsKey (&keys)[N])
{
    XMLElement* parent = root->InsertNewChildElement(list);
    for (const SettingsKey& key : keys)
        std::visit([&](auto member) { AddEntry(parent, element, key.name, AppSettings.*member); },
                   key.field);
}

// The entries carry no index. ReadGames() gives the j-th element under "Games" to game j, so every
// game is written, in table order; leaving one out would shift the settings of all games after it.
// Keys with `readBack` false are written here too, though the reader passes over them.
void AddGames(XMLElement* root)
{
    XMLElement* games = root->InsertNewChildElement("Games");
    for (const GAME_INFO& game : GameTable) {
        XMLElement* element = games->InsertNewChildElement("Game");
        for (const GameDataKey& key : kGameDataKeys)
            std::visit([&](auto member) { AddEntry(element, "GameData", key.name, game.*member); },
                       key.field);
    }
}

// Writes one "SortServerList" element per column, each with a single "SortColumn" child, and then
// the last sort column. ReadSort() takes the directions by position, so the columns must come
// first and in order.
void AddSort(XMLElement* root)
{
    XMLElement* sort = root->InsertNewChildElement("Sort");
    for (int32_t ascending : ServerListSortAscending)
        AddEntry(sort->InsertNewChildElement("SortServerList"), "SortColumn", SORT_ASCENDING_KEY,
                 ascending);
    // This element holds name and value itself instead of in a child. ReadSort() looks for the
    // name among the direct children of "Sort"; the column elements before it have no "name"
    // attribute and are skipped.
    XMLElement* last = sort->InsertNewChildElement("SortServerList");
    last->SetAttribute("name", LAST_SORT_COLUMN_KEY);
    last->SetAttribute("value", LastSortColumn);
}

void AddSingleElements(XMLElement* root)
{
    const APP_SETTINGS& s = AppSettings;
    XMLElement* e = root->InsertNewChildElement("TreeView");
    SetTextAttribute(e, "Version", TreeViewVersion);
    root->InsertNewChildElement("ShortCountryName")->SetAttribute("enable", s.ShortCountryNameEnable);
    root->InsertNewChildElement("MapPreview")->SetAttribute("show", s.MapPreviewShow);
    root->InsertNewChildElement("ServerRules")->SetAttribute("show", s.ServerRulesShow);
    root->InsertNewChildElement("PlayerList")->SetAttribute("show", s.PlayerListShow);
    root->InsertNewChildElement("LastGameView")->SetAttribute("index", s.LastGameView);
    root->InsertNewChildElement("AutoStart")->SetAttribute("enable", s.AutoStart);

    // An unset hotkey falls back to Alt+Z, so the file always holds a usable one.
    e = root->InsertNewChildElement("Minimize");
    e->SetAttribute("enable", s.MinimizeEnable);
    // The key is stored in a char, which may be signed: without the cast a key code of 192 would
    // go out as -64.
    e->SetAttribute("Key", s.MinimizeKey ? static_cast<unsigned char>(s.MinimizeKey) : 90);
    e->SetAttribute("ModKey", s.ModKey ? s.ModKey : 1);
    SetTextAttribute(e, "WindowNames", s.WindowNames);

    e = root->InsertNewChildElement("BuddyList");
    e->SetAttribute("show", s.BuddyListShow);
    e->SetAttribute("SortAscending", s.BuddyListSortAscending);
    e->SetAttribute("ColumnSort", static_cast<int>(s.BuddyListColumnSort));

    root->InsertNewChildElement("mIRC")->SetAttribute("enable", s.mIRCEnable);

    e = root->InsertNewChildElement("OptionalEXEsettings");
    e->SetAttribute("enable", s.OptionalExeEnable);
    if (s.OptionalExePath[0])
        SetTextAttribute(e, "path", s.OptionalExePath);
    else
        e->SetAttribute("path", "no path set");
    SetTextAttribute(e, "cmd", s.OptionalExeCmd);
    SetTextAttribute(e, "WindowName", s.OptionalExeWindowName);
    e->SetAttribute("CloseOnExitServer", s.CloseOnExitServer);
    e->SetAttribute("MinimizeOnLaunch", s.MinimizeOnLaunch);

    e = root->InsertNewChildElement("SocketTimeout");
    e->SetAttribute("seconds", s.SocketTimeoutSeconds);
    e->SetAttribute("useconds", s.SocketTimeoutUseconds);

    SetTextAttribute(root->InsertNewChildElement("Wine"), "command", s.WineCommand);
    e = root->InsertNewChildElement("WebSearch");
    SetTextAttribute(e, "yawn", s.YawnHost);
    SetTextAttribute(e, "splatterladder", s.SplatterladderHost);
    SetTextAttribute(e, "etqwstats", s.EtqwStatsHost);
    e = root->InsertNewChildElement("Update");
    SetTextAttribute(e, "host", s.UpdateHost);
    SetTextAttribute(e, "website", s.WebSiteHost);
    SetTextAttribute(e, "publickey", s.UpdatePublicKey);
    e = root->InsertNewChildElement("Help");
    SetTextAttribute(e, "homepage", s.HomePageAddress);
    SetTextAttribute(e, "documentation", s.DocumentationAddress);
}

// Returns the finished text rather than writing it, so the shared lock is released before the slow
// file work starts. The helpers called here read the global settings without locking and rely on
// this lock.
std::string BuildSettingsDocument()
{
    // The shutdown thread saves too, while the user-interface thread may still write.
    std::shared_lock lock(SettingsLock());
    tinyxml2::XMLDocument doc;
    // An XML declaration is only valid at the very start, so it goes in before the root element.
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\""));
    XMLElement* root = doc.NewElement("VLTRcfg");
    doc.InsertEndChild(root);
    root->InsertEndChild(doc.NewComment(kHeaderComment));
    root->InsertNewChildElement("Versions")->InsertNewChildElement("MainVersion")->SetText(VLTR_VERSION);
    AddGames(root);
    AddSort(root);
    AddSettingsList(root, "Options", "General", kOptionKeys);
    AddSettingsList(root, "Filters", "Filter", kFilterKeys);
    AddSingleElements(root);

    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize() counts the terminating zero, which must not end up in the file.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

} // namespace

void SetFilterTreeSaveHook(void (*hook)())
{
    g_filterTreeSaveHook = hook;
}

// Takes the settings lock itself while building the text, so a caller must not already hold it
// exclusively.
void SaveSettings()
{
    // Runs before the document is built, so whatever the hook stores in the settings is part of
    // this save, and before the shared lock is taken here, so the hook can lock for writing.
    if (g_filterTreeSaveHook)
        g_filterTreeSaveHook();

    LogMessage(LOG_OPERATION, "Saving config");
    // A failed write leaves the old file whole; like every save, it is not reported.
    WriteFileAtomically(UserDataPath(SETTINGS_FILE_NAME), BuildSettingsDocument());
    LogMessage(LOG_OPERATION, "Saving config...DONE!");
}
