// LoadSettings: defaults first, then whatever "config.xml" holds. Missing,
// odd or foreign content never fails the start: what cannot be read keeps its
// default.
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/SettingsLock.h"
#include "core/Text.h"
#include "platform/UserFileRead.h"
#include "storage/Settings.h"
#include "storage/SettingsFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <tinyxml2.h>
#include <type_traits>

using tinyxml2::XMLElement;

namespace {

// Decimal text as atoi reads it: leading blanks, an optional sign, then digits
// up to the first other character. False when there is no digit. Values
// beyond 32 bits are held at the nearest limit.
bool ParseDecimal(const char* text, int32_t* value)
{
    if (!text)
        return false;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = (*p == '-');
    if (*p == '-' || *p == '+')
        ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    int64_t magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        magnitude = std::min<int64_t>(magnitude * 10 + (*p - '0'), int64_t{INT32_MAX} + 1);
    int64_t signedValue = negative ? -magnitude : magnitude;
    *value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, INT32_MIN, INT32_MAX));
    return true;
}

// A numeric attribute; false (and `value` untouched) when it is missing or holds no number.
bool ReadAttribute(const XMLElement* element, const char* name, int32_t* value)
{
    return element && ParseDecimal(element->Attribute(name), value);
}

// An attribute of an optional element: `whenNoElement` when the element is
// missing, 0 when only the attribute is missing or not a number.
int32_t ElementAttribute(const XMLElement* element, const char* name, int32_t whenNoElement)
{
    if (!element)
        return whenNoElement;
    int32_t value = 0;
    return ReadAttribute(element, name, &value) ? value : 0;
}

template <size_t N>
void ReadTextAttribute(const XMLElement* element, const char* name, char (&field)[N])
{
    if (const char* text = element->Attribute(name))
        CopyText(field, text);
}

// Name/value lists: from `first` on, the first sibling element whose "name" is
// `key` supplies the "value" text; null when there is none or it has no value.
const char* FindListValue(const XMLElement* first, const char* key)
{
    for (const XMLElement* entry = first; entry; entry = entry->NextSiblingElement()) {
        const char* name = entry->Attribute("name");
        if (name && std::strcmp(name, key) == 0)
            return entry->Attribute("value");
    }
    return nullptr;
}

// A number key left unchanged when absent; a value without digits reads as 0.
template <typename T>
    requires std::is_integral_v<T>
void ReadListValue(const XMLElement* first, const char* key, T& field)
{
    if (const char* text = FindListValue(first, key)) {
        int32_t value = 0;
        ParseDecimal(text, &value);
        field = static_cast<T>(value);
    }
}

// A text key is emptied first, so an absent key leaves it empty.
template <size_t N>
void ReadListValue(const XMLElement* first, const char* key, char (&field)[N])
{
    const char* text = FindListValue(first, key);
    CopyText(field, text ? text : "");
}

template <size_t N>
void ReadSettingsList(const XMLElement* root, const char* list, const SettingsKey (&keys)[N])
{
    const XMLElement* parent = root->FirstChildElement(list);
    if (!parent)
        return;
    const XMLElement* first = parent->FirstChildElement();
    for (const SettingsKey& key : keys)
        std::visit([&](auto member) { ReadListValue(first, key.name, AppSettings.*member); },
                   key.field);
}

// Games are matched by position: the j-th element under "Games" is game j.
// `foundInstalled[j]` says a probe found game j installed.
void ReadGames(const XMLElement* root, const std::array<bool, MAX_GAMES>& foundInstalled)
{
    const XMLElement* games = root->FirstChildElement("Games");
    const XMLElement* game = games ? games->FirstChildElement() : nullptr;
    for (int j = 0; game && j < MAX_GAMES; ++j, game = game->NextSiblingElement()) {
        const XMLElement* first = game->FirstChildElement();
        if (!first)
            break;
        char probedPath[sizeof(GameTable[j].Path)];
        CopyText(probedPath, GameTable[j].Path);
        for (const GameDataKey& key : kGameDataKeys) {
            if (key.readBack)
                std::visit([&](auto member) { ReadListValue(first, key.name, GameTable[j].*member); },
                           key.field);
        }
        // Every save writes each game's path, the untouched default too: a
        // build installed since then is the user's game, not that default.
        if (foundInstalled[j] && std::strcmp(GameTable[j].Path, BuiltInGamePath(j)) == 0)
            CopyText(GameTable[j].Path, probedPath);
    }
}

void ReadSort(const XMLElement* root)
{
    const XMLElement* sort = root->FirstChildElement("Sort");
    if (!sort)
        return;
    const XMLElement* list = sort->FirstChildElement("SortServerList");
    for (int i = 0; list && i < SORT_COLUMNS; ++i, list = list->NextSiblingElement()) {
        if (const XMLElement* first = list->FirstChildElement())
            ReadListValue(first, SORT_ASCENDING_KEY, ServerListSortAscending[i]);
    }
    ReadListValue(sort->FirstChildElement(), LAST_SORT_COLUMN_KEY, LastSortColumn);
}

void ReadSingleElements(const XMLElement* root)
{
    APP_SETTINGS& s = AppSettings;

    const XMLElement* e = root->FirstChildElement("BuddyList");
    s.BuddyListShow = ElementAttribute(e, "show", 1) != 0;
    s.BuddyListSortAscending = ElementAttribute(e, "SortAscending", 1) != 0;
    s.BuddyListColumnSort = static_cast<int8_t>(ElementAttribute(e, "ColumnSort", 0));

    s.MapPreviewShow = ElementAttribute(root->FirstChildElement("MapPreview"), "show", 1);
    s.mIRCEnable = ElementAttribute(root->FirstChildElement("mIRC"), "enable", 0);
    s.ShortCountryNameEnable =
        ElementAttribute(root->FirstChildElement("ShortCountryName"), "enable", 0);
    s.ServerRulesShow = ElementAttribute(root->FirstChildElement("ServerRules"), "show", 1);
    s.PlayerListShow = ElementAttribute(root->FirstChildElement("PlayerList"), "show", 1);

    if ((e = root->FirstChildElement("Minimize"))) {
        ReadAttribute(e, "enable", &s.MinimizeEnable);
        int32_t key = 0;
        if (ReadAttribute(e, "Key", &key))
            s.MinimizeKey = static_cast<char>(key & 0xFF);
        ReadAttribute(e, "ModKey", &s.ModKey);
        ReadTextAttribute(e, "WindowNames", s.WindowNames);
    }

    e = root->FirstChildElement("BuddyNotify");
    s.BuddyNotifyEnable = ElementAttribute(e, "enable", 1);
    if (e)
        ReadTextAttribute(e, "wav_file", s.BuddyNotifyWavFile);

    int32_t index = ElementAttribute(root->FirstChildElement("LastGameView"), "index", 0);
    if (index < 0 || index >= MAX_GAMES)
        index = 0;
    s.LastGameView = index;
    g_currentGame = static_cast<GameIndex>(index);

    s.AutoStart = ElementAttribute(root->FirstChildElement("AutoStart"), "enable", 0);

    if ((e = root->FirstChildElement("OptionalEXEsettings"))) {
        ReadAttribute(e, "enable", &s.OptionalExeEnable);
        ReadTextAttribute(e, "path", s.OptionalExePath);
        ReadTextAttribute(e, "cmd", s.OptionalExeCmd);
        ReadTextAttribute(e, "WindowName", s.OptionalExeWindowName);
    }

    if ((e = root->FirstChildElement("Wine")))
        ReadTextAttribute(e, "command", s.WineCommand);
    if ((e = root->FirstChildElement("WebSearch"))) {
        ReadTextAttribute(e, "yawn", s.YawnHost);
        ReadTextAttribute(e, "splatterladder", s.SplatterladderHost);
        ReadTextAttribute(e, "etqwstats", s.EtqwStatsHost);
    }
    if ((e = root->FirstChildElement("Update"))) {
        ReadTextAttribute(e, "host", s.UpdateHost);
        ReadTextAttribute(e, "website", s.WebSiteHost);
        ReadTextAttribute(e, "publickey", s.UpdatePublicKey);
    }
    if ((e = root->FirstChildElement("Help"))) {
        ReadTextAttribute(e, "homepage", s.HomePageAddress);
        ReadTextAttribute(e, "documentation", s.DocumentationAddress);
    }

    e = root->FirstChildElement("SocketTimeout");
    s.SocketTimeoutSeconds = ElementAttribute(e, "seconds", 1);
    s.SocketTimeoutUseconds = ElementAttribute(e, "useconds", 0);
}

void BringIntoRange()
{
    APP_SETTINGS& s = AppSettings;
    s.SocketTimeoutSeconds =
        std::clamp(s.SocketTimeoutSeconds, MIN_SOCKET_TIMEOUT_SECONDS, MAX_SOCKET_TIMEOUT_SECONDS);
    // A negative part would make the whole wait negative, which poll() takes as "forever".
    s.SocketTimeoutUseconds = std::clamp(s.SocketTimeoutUseconds, 0, MAX_SOCKET_TIMEOUT_MS);
    if (s.Ping == 0)
        s.Ping = NO_PING_LIMIT;
    s.ScanPause = std::clamp(s.ScanPause, 0, MAX_SCAN_PAUSE_MS);
    for (const BoundedOption& option : kBoundedOptions) {
        int32_t& value = s.*option.field;
        const int32_t bounded = std::clamp(value, option.min, option.max);
        if (bounded != value)
            LogMessage(LOG_OPERATION, "%s %d is outside %d..%d; %d is used", option.name,
                       static_cast<int>(value), static_cast<int>(option.min),
                       static_cast<int>(option.max), static_cast<int>(bounded));
        value = bounded;
    }
}

// The whole file, or false when it is missing or refused (logged: the
// settings start from their defaults like with a damaged file).
bool ReadSettingsFile(const std::string& path, std::string* bytes)
{
    // The written file is a few KiB; room for any hand-edited growth.
    constexpr size_t kMaxSettingsBytes = 4 << 20;
    UserFileRead read = ReadUserFile(path, kMaxSettingsBytes, *bytes);
    if (read.Refused())
        LogMessage(LOG_INTERNAL, "Settings file %s %s; defaults are used", path.c_str(),
                   read.Problem().c_str());
    return read.Ok();
}

} // namespace

int LoadSettings()
{
    {
        std::unique_lock lock(SettingsLock());
        std::memset(&AppSettings, 0, sizeof(AppSettings));
    }
    SetDefaultSettings();
    InitGameTable();

    std::string bytes;
    if (!ReadSettingsFile(UserDataPath(SETTINGS_FILE_NAME), &bytes))
        return 1;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        return 1;

    const XMLElement* root = doc.FirstChildElement();
    if (!root)
        return 1;

    std::array<bool, MAX_GAMES> foundInstalled{};
    for (int g = 0; g < MAX_GAMES; ++g)
        foundInstalled[g] = !GameFoundAt(g).empty();
    std::unique_lock lock(SettingsLock());
    ReadSingleElements(root);
    ReadSettingsList(root, "Filters", kFilterKeys);
    ReadSettingsList(root, "Options", kOptionKeys);
    ReadSort(root);
    ReadGames(root, foundInstalled);
    BringIntoRange();
    return 0;
}
