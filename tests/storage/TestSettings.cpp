/*
 * Tests the settings file config.xml: the defaults used without a file, the exact layout that a
 * save writes, and the rules by which a load takes values from hand-made XML. Settings live in
 * globals, mainly AppSettings and GameTable, which LoadSettings fills and SaveSettings writes out.
 * LoadSettings returns 0 when a file was read and 1 when the defaults were used. Because these
 * globals outlast a test, the fixture sets back the ones that a load leaves alone, and
 * table-driven cases go through LoadFrom, which resets, writes and loads in that order. Further
 * tests cover links, odd files, failing writes and games found on the PATH.
 */
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "storage/Settings.h"
#include "support/OddFiles.h"
#include "support/Sandbox.h"
#include "support/WithoutRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <utility>
#include <vector>

using tinyxml2::XMLElement;

namespace {

// These three defaults are used both for the record in memory and for the attributes of the saved
// file, so a changed default has to be changed here once.
const char* const kDefaultWindowNames = "Enemy Territory|Wolfenstein|Quake4|F.E.A.R.|ETQW|Warsow";
const char* const kDefaultExePath = "C:\\Program Files\\Teamspeak2_RC2\\TeamSpeak.exe";
const char* const kDefaultExeCmd =
    "127.0.0.1?nickname=MyNick?loginname=MyLoginAccount?password=VHB?channel=Axis";

// Every field of the record, one "name=value" line each, so a mismatch names the field.
std::string Describe(const APP_SETTINGS& s)
{
    // Turns the record into text so that two records can be compared with one EXPECT_EQ. A field
    // that is not listed below is not compared, so a new setting needs its line here.
    std::ostringstream out;
// #f turns the field name into text, so name and value cannot drift apart.
#define TEXT_FIELD(f) out << #f "=" << FieldText(s.f) << "\n";
// The cast prints one-byte fields as numbers: MinimizeKey 'Z' comes out as 90 and not as a letter.
#define NUMBER_FIELD(f) out << #f "=" << static_cast<int>(s.f) << "\n";
    TEXT_FIELD(OptionalExePath)
    TEXT_FIELD(OptionalExeCmd)
    TEXT_FIELD(OptionalExeWindowName)
    NUMBER_FIELD(AutoStart)
    NUMBER_FIELD(ShortCountryNameEnable)
    NUMBER_FIELD(MinimizeEnable)
    NUMBER_FIELD(ModKey)
    NUMBER_FIELD(MinimizeKey)
    NUMBER_FIELD(MinimizeOnLaunch)
    NUMBER_FIELD(CloseOnExitServer)
    TEXT_FIELD(WindowNames)
    NUMBER_FIELD(OptionalExeEnable)
    NUMBER_FIELD(RestoreDisplayMode)
    NUMBER_FIELD(FilterPunkbuster)
    NUMBER_FIELD(FilterOnlyPrivate)
    NUMBER_FIELD(FilterHideFull)
    NUMBER_FIELD(FilterHideEmpty)
    NUMBER_FIELD(FilterHideOffline)
    NUMBER_FIELD(FilterHideBots)
    NUMBER_FIELD(FilterNoPrivate)
    NUMBER_FIELD(Ping)
    NUMBER_FIELD(NumMaxPlayers)
    NUMBER_FIELD(NumMinPlayers)
    NUMBER_FIELD(NumMaxPlayersActive)
    NUMBER_FIELD(NumMinPlayersActive)
    NUMBER_FIELD(Transparancy)
    NUMBER_FIELD(SocketTimeoutSeconds)
    NUMBER_FIELD(SocketTimeoutUseconds)
    NUMBER_FIELD(BuddyListShow)
    NUMBER_FIELD(MapPreviewShow)
    NUMBER_FIELD(ServerRulesShow)
    NUMBER_FIELD(PlayerListShow)
    NUMBER_FIELD(BuddyNotifyEnable)
    NUMBER_FIELD(BuddyListSortAscending)
    NUMBER_FIELD(BuddyListColumnSort)
    NUMBER_FIELD(FilterPing)
    TEXT_FIELD(BuddyNotifyWavFile)
    NUMBER_FIELD(LastGameView)
    NUMBER_FIELD(mIRCEnable)
    NUMBER_FIELD(MaxScanThreads)
    NUMBER_FIELD(ScanPause)
    NUMBER_FIELD(MasterGrace)
    NUMBER_FIELD(ScanEngine)
    NUMBER_FIELD(ScanInFlight)
    NUMBER_FIELD(ScanRate)
    NUMBER_FIELD(ScanRetries)
    TEXT_FIELD(WineCommand)
    TEXT_FIELD(UpdateHost)
    TEXT_FIELD(WebSiteHost)
    TEXT_FIELD(UpdatePublicKey)
    TEXT_FIELD(HomePageAddress)
    TEXT_FIELD(DocumentationAddress)
    return out.str();
}

// The fields of a game record that outlive a restart (stored or built in).
std::string Describe(const GAME_INFO& g)
{
    // Values that exist only while the program runs, such as ServerCount, are not listed, since
    // they may differ between two equal tables.
    std::ostringstream out;
// These need names of their own because macros know no scope: the pair from the function above is
// still defined here and reads from s, not from g.
#define GAME_TEXT(f) out << #f "=" << FieldText(g.f) << "\n";
#define GAME_NUMBER(f) out << #f "=" << static_cast<int>(g.f) << "\n";
    GAME_NUMBER(gametype)
    GAME_TEXT(GameName)
    GAME_TEXT(Path)
    GAME_TEXT(Cmd)
    GAME_TEXT(MapPreview)
    GAME_TEXT(yawn)
    GAME_TEXT(splatterladder)
    GAME_TEXT(webpath)
    GAME_TEXT(MasterServer)
    GAME_TEXT(ProtcolName)
    GAME_TEXT(MasterGameName)
    GAME_NUMBER(Active)
    GAME_NUMBER(MasterServerPort)
    GAME_NUMBER(DefaultPort)
    GAME_NUMBER(Protocol)
    GAME_NUMBER(IconIndex)
    GAME_TEXT(ServerListFile)
    GAME_NUMBER(FilterHideFull)
    GAME_NUMBER(FilterNoPrivate)
    GAME_NUMBER(FilterOnlyPrivate)
    GAME_NUMBER(FilterHideEmpty)
    GAME_NUMBER(FilterPunkbuster)
    GAME_NUMBER(FilterHideOffline)
    GAME_NUMBER(FilterRanked)
    GAME_NUMBER(FilterPure)
    GAME_NUMBER(FilterHideBots)
    GAME_NUMBER(FilterGameType)
    GAME_NUMBER(FilterMod)
    return out.str();
}

// "Element(attr=value;...)" for each child element of `parent`, joined by " | ".
std::string Attributes(const XMLElement* e)
{
    // A missing element gives a text no real one gives, so a comparison fails with a readable
    // message instead of following a null pointer. An element without attributes gives an empty
    // text.
    if (!e)
        return "<missing>";
    std::string text;
    // Attributes come in document order, so comparing the text also checks the order in which they
    // were written: <Minimize Key="65" ModKey="1"/> gives "Key=65;ModKey=1".
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        if (!text.empty())
            text += ";";
        text += std::string(a->Name()) + "=" + a->Value();
    }
    return text;
}

std::string Children(const XMLElement* parent)
{
    // Goes down one level only: the children of the children are left out, and comments and plain
    // text are skipped. A Filters element with one entry gives "Filter(name=Ping;value=70)".
    if (!parent)
        return "<missing>";
    std::string text;
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!text.empty())
            text += " | ";
        text += std::string(e->Name()) + "(" + Attributes(e) + ")";
    }
    return text;
}

std::string GameXml(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Names and values go in without escaping, so callers must not pass quotes, ampersands or
    // angle brackets. One pair of "Active" and "1" gives <Game><GameData name="Active"
    // value="1"/></Game>.
    std::string xml = "<Game>";
    for (const auto& [name, value] : entries)
        xml += "<GameData name=\"" + name + "\" value=\"" + value + "\"/>";
    return xml + "</Game>";
}

std::string ConfigXml(const std::string& inner)
{
    // The inner text is placed as it is, which lets a case pass several elements side by side, or
    // none.
    return "<?xml version=\"1.0\"?>\n<VLTRcfg>" + inner + "</VLTRcfg>\n";
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetState(); }
    // The hook is a global; left in place, it would also be called by the saves of later tests.
    void TearDown() override { SetFilterTreeSaveHook(nullptr); }

    // LoadSettings resets the record and the table; these it leaves alone.
    static void ResetState()
    {
        // LastSortColumn is set to 7 so that a test can tell a value that the load left alone from
        // one it read or set to 0.
        std::memset(ServerListSortAscending, 0, sizeof(ServerListSortAscending));
        LastSortColumn = 7;
        TreeViewVersion[0] = '\0';
        g_currentGame = GAME_ET;
    }

    std::string ConfigPath() const { return UserDataPath("config.xml"); }
    void WriteConfig(const std::string& bytes) const { WriteWholeFile(ConfigPath(), bytes); }

    // A lone LoadSettings on a fresh state, as the program does at start.
    int LoadFrom(const std::string& bytes)
    {
        // The reset comes first because several cases run in one test, and what one of them loaded
        // would otherwise still be there for the next.
        ResetState();
        WriteConfig(bytes);
        return LoadSettings();
    }

    static bool LogHasLine(const std::string& log, int level, const std::string& text)
    {
        // Level colour and message have to be found in the same line. The message must fill the
        // space between "]" and "</b>", so a search for "Saving config" does not match "Saving
        // config...DONE!".
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find(std::string("color=\"#") + LogLevelColour(level) + "\"") !=
                    std::string::npos &&
                line.find("]" + text + "</b>") != std::string::npos)
                return true;
        }
        return false;
    }

    std::string LogText() const { return ReadWholeFile(UserDataPath("Log.htm")); }

    // The record and table a start without a file produces.
    static std::pair<std::string, std::vector<std::string>> Defaults()
    {
        // This overwrites the live record and table, so a test calls it before it loads the values
        // it wants to check.
        SetDefaultSettings();
        std::vector<std::string> games;
        for (const GAME_INFO& g : GameTable)
            games.push_back(Describe(g));
        // The first part is the record as text, the second one text for each game, in table order.
        return {Describe(AppSettings), games};
    }

    Sandbox sandbox;
};

TEST_F(SettingsTest, FirstStartWithoutFileUsesEveryDefault)
{
    // 1 means that no file was read and the defaults are in use.
    EXPECT_EQ(LoadSettings(), 1);

    const APP_SETTINGS& s = AppSettings;
    EXPECT_STREQ(s.OptionalExePath, kDefaultExePath);
    EXPECT_STREQ(s.OptionalExeCmd, kDefaultExeCmd);
    EXPECT_STREQ(s.OptionalExeWindowName, "TEAMSPEAK 2");
    EXPECT_EQ(s.AutoStart, 0);
    EXPECT_EQ(s.ShortCountryNameEnable, 0);
    EXPECT_EQ(s.MinimizeEnable, 1);
    EXPECT_EQ(s.ModKey, 1);
    EXPECT_EQ(s.MinimizeKey, 'Z');
    EXPECT_EQ(s.MinimizeOnLaunch, 0);
    EXPECT_EQ(s.CloseOnExitServer, 0);
    EXPECT_STREQ(s.WindowNames, kDefaultWindowNames);
    EXPECT_EQ(s.OptionalExeEnable, 0);
    EXPECT_EQ(s.RestoreDisplayMode, 0);
    // Combining the flags with "or" gives 0 only when all of them are 0.
    EXPECT_EQ(s.FilterPunkbuster | s.FilterOnlyPrivate | s.FilterHideFull | s.FilterHideEmpty |
                  s.FilterHideOffline | s.FilterHideBots | s.FilterNoPrivate,
              0);
    // 9999 stands for no limit; a stored 0 is turned into it as well, as the reader tests show.
    EXPECT_EQ(s.Ping, 9999);
    EXPECT_EQ(s.NumMaxPlayers, 0);
    EXPECT_EQ(s.NumMinPlayers, 0);
    EXPECT_EQ(s.NumMaxPlayersActive, 0);
    EXPECT_EQ(s.NumMinPlayersActive, 0);
    EXPECT_EQ(s.Transparancy, 100);
    EXPECT_EQ(s.SocketTimeoutSeconds, 1);
    EXPECT_EQ(s.SocketTimeoutUseconds, 0);
    EXPECT_EQ(s.BuddyListShow, 1);
    EXPECT_EQ(s.MapPreviewShow, 1);
    EXPECT_EQ(s.ServerRulesShow, 1);
    EXPECT_EQ(s.PlayerListShow, 1);
    EXPECT_EQ(s.BuddyNotifyEnable, 1);
    EXPECT_EQ(s.BuddyListSortAscending, 1);
    EXPECT_EQ(s.BuddyListColumnSort, 0);
    EXPECT_EQ(s.FilterPing, 0);
    EXPECT_STREQ(s.BuddyNotifyWavFile, "notify.wav");
    EXPECT_EQ(s.LastGameView, 0);
    EXPECT_EQ(s.mIRCEnable, 0);
    EXPECT_EQ(s.MaxScanThreads, 32);
    EXPECT_EQ(s.ScanPause, 100);
    EXPECT_STREQ(s.HomePageAddress, "https://valtorin.example.org/");
    EXPECT_STREQ(s.DocumentationAddress, "https://valtorin.example.org/page.php?3");

    // A start without a file leaves these as the fixture set them.
    EXPECT_EQ(LastSortColumn, 7);
    for (int32_t ascending : ServerListSortAscending)
        EXPECT_EQ(ascending, 0);
    EXPECT_EQ(g_currentGame, GAME_ET);

    // The game table holds its built-in values (no Wine registry in the sandbox).
    EXPECT_STREQ(GameTable[GAME_ET].Path, "\\et.exe");
    EXPECT_STREQ(GameTable[GAME_Q3].GameName, "Quake 3: Arena");
    EXPECT_EQ(GameTable[GAME_WARSOW].Protocol, 10);
    EXPECT_STREQ(GameTable[GAME_COD4].MapPreview, "cod4maps");

    EXPECT_TRUE(LogHasLine(LogText(), LOG_MILESTONE, "Settings set to defaults."));
}

TEST_F(SettingsTest, FirstSaveWritesTheWholeLayoutInOrder)
{
    // There is no file yet, so this load fills the globals with the defaults that the save then
    // writes.
    LoadSettings();
    SaveSettings();

    std::string bytes = ReadWholeFile(ConfigPath());
    // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
    ASSERT_EQ(bytes.rfind("<?xml version=\"1.0\"?>\n", 0), 0u) << bytes.substr(0, 80);

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(bytes.c_str()), tinyxml2::XML_SUCCESS);
    const XMLElement* root = doc.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name(), "VLTRcfg");
    ASSERT_NE(root->FirstChild()->ToComment(), nullptr);
    EXPECT_STREQ(root->FirstChild()->Value(),
                 " \nSettings for Valtorin\n\nONLY CHANGE VALUES IF YOU KNOW WHAT YOU ARE DOING!\n ");

    std::vector<std::string> names;
    for (const XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Name());
    // The order is part of the layout. ASSERT is used because the lines below fetch these elements
    // by name and use them without a null check.
    ASSERT_EQ(names, (std::vector<std::string>{
                         "Versions", "Games", "Sort", "Options", "Filters", "TreeView",
                         "ShortCountryName", "MapPreview", "ServerRules", "PlayerList",
                         "LastGameView", "AutoStart", "Minimize", "BuddyList", "mIRC",
                         "OptionalEXEsettings", "SocketTimeout", "Wine", "WebSearch", "Update",
                         "Help"}));

    EXPECT_STREQ(root->FirstChildElement("Versions")->FirstChildElement("MainVersion")->GetText(),
                 "5.54");

    // The order matters here too: gameValue below picks an entry by its place in this list, so 0
    // is GameName, 2 is Path and 12 is Protocol.
    const std::vector<std::string> gameKeys = {
        "GameName", "Cmd", "Path", "yawn", "MasterServer", "MapPreview", "webpath",
        "splatterladder", "ProtcolName", "Active", "gametype", "MasterServerPort", "Protocol",
        "IconIndex", "FilterMod", "FilterGameType", "FilterHideFull", "FilterHideEmpty",
        "FilterPunkbuster", "FilterHideOffline", "FilterPure", "FilterRanked", "FilterHideBots",
        "FilterNoPrivate", "FilterOnlyPrivate"};
    std::vector<const XMLElement*> games;
    for (const XMLElement* g = root->FirstChildElement("Games")->FirstChildElement(); g;
         g = g->NextSiblingElement()) {
        EXPECT_STREQ(g->Name(), "Game");
        games.push_back(g);
        std::vector<std::string> keys;
        for (const XMLElement* d = g->FirstChildElement(); d; d = d->NextSiblingElement()) {
            EXPECT_STREQ(d->Name(), "GameData");
            keys.push_back(d->Attribute("name"));
        }
        EXPECT_EQ(keys, gameKeys);
    }
    // ASSERT, because the lambda below indexes this vector with numbers up to 8.
    ASSERT_EQ(games.size(), 9u);
    // Walks key steps along the siblings from the first entry and returns that entry's attributes.
    // It does not check for the end, so key has to stay within the list above.
    auto gameValue = [&](int game, int key) {
        const XMLElement* d = games[game]->FirstChildElement();
        for (int i = 0; i < key; ++i)
            d = d->NextSiblingElement();
        return Attributes(d);
    };
    EXPECT_EQ(gameValue(0, 0), "name=GameName;value=Wolfenstein - Enemy Territory");
    EXPECT_EQ(gameValue(0, 2), "name=Path;value=\\et.exe");
    EXPECT_EQ(gameValue(1, 1),
              "name=Cmd;value=+seta com_usefastvidrestart 1 +seta com_allowconsole 1");
    EXPECT_EQ(gameValue(3, 8), "name=ProtcolName;value=q4");
    EXPECT_EQ(gameValue(7, 10), "name=gametype;value=7");
    EXPECT_EQ(gameValue(7, 12), "name=Protocol;value=10");
    EXPECT_EQ(gameValue(8, 13), "name=IconIndex;value=28");
    EXPECT_EQ(gameValue(5, 11), "name=MasterServerPort;value=20510");

    const XMLElement* sort = root->FirstChildElement("Sort");
    int lists = 0;
    for (const XMLElement* l = sort->FirstChildElement(); l; l = l->NextSiblingElement(), ++lists) {
        EXPECT_STREQ(l->Name(), "SortServerList");
        // The first twelve elements each hold one sort direction; the thirteenth holds the last
        // sorted column in its own attributes and has no child.
        if (lists < 12)
            EXPECT_EQ(Children(l), "SortColumn(name=Ascending;value=0)") << lists;
        else
            EXPECT_EQ(Attributes(l), "name=LastSortColumn;value=7");
    }
    EXPECT_EQ(lists, 13);

    // Compared as one text, so an added, missing or reordered entry fails just as a wrong value
    // does.
    EXPECT_EQ(Children(root->FirstChildElement("Options")),
              "General(name=Transparancy;value=100) | General(name=MaxScanThreads;value=32) | "
              "General(name=ScanPause;value=100) | General(name=MasterGrace;value=250) | "
              "General(name=ScanEngine;value=1) | General(name=ScanInFlight;value=4000) | "
              "General(name=ScanRate;value=2000) | General(name=ScanRetries;value=1)");
    EXPECT_EQ(Children(root->FirstChildElement("Filters")),
              "Filter(name=FilterPing;value=0) | Filter(name=NumMaxPlayers;value=0) | "
              "Filter(name=NumMinPlayers;value=0) | Filter(name=NumMaxPlayersActive;value=0) | "
              "Filter(name=NumMinPlayersActive;value=0) | Filter(name=Ping;value=9999)");

    // For elements that carry their values as attributes. Key=90 is the code of 'Z', and an empty
    // text such as the TreeView version is still written, as an attribute with no value.
    const std::pair<const char*, std::string> singles[] = {
        {"TreeView", "Version="},
        {"ShortCountryName", "enable=0"},
        {"MapPreview", "show=1"},
        {"ServerRules", "show=1"},
        {"PlayerList", "show=1"},
        {"LastGameView", "index=0"},
        {"AutoStart", "enable=0"},
        {"Minimize", std::string("enable=1;Key=90;ModKey=1;WindowNames=") + kDefaultWindowNames},
        {"BuddyList", "show=1;SortAscending=1;ColumnSort=0"},
        {"mIRC", "enable=0"},
        {"OptionalEXEsettings", std::string("enable=0;path=") + kDefaultExePath + ";cmd=" +
                                    kDefaultExeCmd +
                                    ";WindowName=TEAMSPEAK 2;CloseOnExitServer=0;MinimizeOnLaunch=0"},
        {"SocketTimeout", "seconds=1;useconds=0"},
        {"Wine", "command=wine"},
        {"WebSearch", "yawn=www.yawn.be;splatterladder=www.splatterladder.com;etqwstats=stats.etqw.com"},
        {"Update", "host=update.valtorin.example.org;website=valtorin.example.org;publickey="},
        {"Help", "homepage=https://valtorin.example.org/;"
                 "documentation=https://valtorin.example.org/page.php?3"},
    };
    for (const auto& [element, attributes] : singles)
        EXPECT_EQ(Attributes(root->FirstChildElement(element)), attributes) << element;

    std::string log = LogText();
    EXPECT_TRUE(LogHasLine(log, LOG_OPERATION, "Saving config"));
    EXPECT_TRUE(LogHasLine(log, LOG_OPERATION, "Saving config...DONE!"));
}

TEST_F(SettingsTest, SaveThenLoadKeepsEveryStoredValue)
{
    // Starts from the defaults, so fields that are not set below hold a known value in the
    // comparison too.
    LoadSettings();

    APP_SETTINGS& s = AppSettings;
    CopyText(s.OptionalExePath, "/opt/ts3/ts3client_runscript.sh");
    // Ampersand, angle brackets and both kinds of quote would break the XML if they were written
    // without escaping.
    CopyText(s.OptionalExeCmd, "ts3server://127.0.0.1?nickname=A&B <\"quoted\"> 'x'");
    // 259 characters is the longest text that is kept when reading, so this one must come back
    // without losing any.
    CopyText(s.OptionalExeWindowName, std::string(259, 'w'));
    s.AutoStart = 1;
    s.ShortCountryNameEnable = 1;
    s.MinimizeEnable = 0;
    s.ModKey = 6;
    s.MinimizeKey = 'Q';
    // A character of two bytes in UTF-8 has to pass through unchanged.
    CopyText(s.WindowNames, "Quake4;Warsow|caf\xc3\xa9");
    s.OptionalExeEnable = 1;
    s.Ping = 150;
    s.NumMaxPlayers = 20;
    s.NumMinPlayers = 2;
    s.NumMaxPlayersActive = 1;
    s.NumMinPlayersActive = -1;
    s.Transparancy = 55;
    s.SocketTimeoutSeconds = 3;
    s.SocketTimeoutUseconds = 250;
    s.BuddyListShow = 0;
    s.MapPreviewShow = 0;
    s.ServerRulesShow = 0;
    s.PlayerListShow = 0;
    s.BuddyListSortAscending = 0;
    // Negative on purpose: the column is stored with its sign.
    s.BuddyListColumnSort = -3;
    s.FilterPing = 300;
    s.LastGameView = 5;
    s.mIRCEnable = 1;
    s.MaxScanThreads = 200;
    s.ScanPause = 250;
    CopyText(s.WineCommand, "/opt/wine-staging/bin/wine \"with blanks\"");
    CopyText(s.UpdateHost, "127.0.0.1:8080");
    CopyText(s.WebSiteHost, "www.example.net");
    CopyText(s.UpdatePublicKey, std::string(64, 'a'));
    CopyText(s.HomePageAddress, "http://127.0.0.1:8080/home?a=1&b=2");
    CopyText(s.DocumentationAddress, "file:///usr/share/doc/valtorin/index.html");
    // Sets columns 0, 3, 6 and 9, a pattern that would show if the entries were shifted by one.
    for (int i = 0; i < SORT_COLUMNS; ++i)
        ServerListSortAscending[i] = i % 3 == 0;
    LastSortColumn = 9;
    CopyText(TreeViewVersion, "1.7");

    for (int g = 0; g < MAX_GAMES; ++g) {
        GAME_INFO& game = GameTable[g];
        CopyText(game.GameName, "Game <" + std::to_string(g) + "> & co");
        CopyText(game.Path, "/games/" + std::to_string(g) + "/run.exe");
        CopyText(game.Cmd, "+set fs_game mod" + std::to_string(g));
        // An empty text is a value like any other: it has to come back empty and not as the
        // built-in one.
        CopyText(game.MapPreview, "");
        CopyText(game.MasterServer, "127.0.0." + std::to_string(g + 1));
        game.Active = g % 2;
        game.MasterServerPort = 30000 + g;
        game.Protocol = 70 + g;
        game.FilterHideFull = 1;
        // From here each of games 1 to 8 has one flag of its own set, so two flags swapped in
        // writing or reading would show up in some game.
        game.FilterNoPrivate = g == 1;
        game.FilterOnlyPrivate = g == 2;
        game.FilterHideEmpty = g == 3;
        game.FilterPunkbuster = g == 4;
        game.FilterHideOffline = g == 5;
        game.FilterRanked = g == 6;
        game.FilterPure = g == 7;
        game.FilterHideBots = g == 8;
        // The values run from 0x8001 to 0x8009, so bit 15 is set in each and a field read too
        // narrowly or with a wrong sign would differ.
        game.FilterGameType = 0x8001 + g;
        // One bit moves down with the game number: game 0 gets 0x80, game 7 gets 1 and game 8 gets
        // 0.
        game.FilterMod = 0x80 >> g;
    }
    APP_SETTINGS expected;
    // The expected state is taken here, before the changes below, so those have to be undone by
    // the round trip.
    std::memcpy(&expected, &s, sizeof(expected));
    std::vector<std::string> expectedGames;
    for (const GAME_INFO& g : GameTable)
        expectedGames.push_back(Describe(g));

    // Values that are never stored or never read back must come back as defaults.
    s.RestoreDisplayMode = 1;
    s.FilterHideBots = 1;
    s.BuddyNotifyEnable = 0;
    CopyText(s.BuddyNotifyWavFile, "other.wav");
    s.MinimizeOnLaunch = 1;
    s.CloseOnExitServer = 1;
    // The protocol name, the yawn text and the icon of a game are written but rebuilt from the
    // built-in table, so these changes have to vanish as well.
    CopyText(GameTable[2].ProtcolName, "zz");
    CopyText(GameTable[2].yawn, "search");
    GameTable[2].IconIndex = 3;

    SaveSettings();
    // Wipes what the save just wrote from memory, so that whatever matches after the load must
    // come from the file.
    ResetState();
    SetDefaultSettings();
    CopyText(TreeViewVersion, "1.7");

    ASSERT_EQ(LoadSettings(), 0);
    EXPECT_EQ(Describe(AppSettings), Describe(expected));
    for (int g = 0; g < MAX_GAMES; ++g)
        EXPECT_EQ(Describe(GameTable[g]), expectedGames[g]) << "game " << g;
    for (int i = 0; i < SORT_COLUMNS; ++i)
        EXPECT_EQ(ServerListSortAscending[i], i % 3 == 0) << i;
    EXPECT_EQ(LastSortColumn, 9);
    // The load also makes the stored LastGameView the current game.
    EXPECT_EQ(g_currentGame, 5);
    EXPECT_NE(ReadWholeFile(ConfigPath()).find("<TreeView Version=\"1.7\"/>"), std::string::npos);
}

TEST_F(SettingsTest, WriteRulesForUnsetValues)
{
    // Each case changes the record, saves it, and names the one element whose attributes are then
    // compared as a whole.
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* element;
        std::string attributes;
    };
    const std::string minimizeTail = std::string(";WindowNames=") + kDefaultWindowNames;
    const Case cases[] = {
        {"empty path", [] { AppSettings.OptionalExePath[0] = '\0'; }, "OptionalEXEsettings",
         std::string("enable=0;path=no path set;cmd=") + kDefaultExeCmd +
             ";WindowName=TEAMSPEAK 2;CloseOnExitServer=0;MinimizeOnLaunch=0"},
        {"unset key and modifier",
         [] {
             // 0 means unset for both and is replaced on writing by the defaults, 90 for 'Z' and
             // 1.
             AppSettings.MinimizeKey = 0;
             AppSettings.ModKey = 0;
         },
         "Minimize", "enable=1;Key=90;ModKey=1" + minimizeTail},
        {"key and modifier set",
         [] {
             // The counterpart: values other than 0 are written as they are, 'M' as 77.
             AppSettings.MinimizeKey = 'M';
             AppSettings.ModKey = 2;
         },
         "Minimize", "enable=1;Key=77;ModKey=2" + minimizeTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round finds no file and starts from the defaults; later rounds read the file
        // of the round before. The cases are chosen so that what one leaves behind lies outside
        // the element the next one checks.
        LoadSettings();
        c.change();
        SaveSettings();
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.LoadFile(ConfigPath().c_str()), tinyxml2::XML_SUCCESS);
        EXPECT_EQ(Attributes(doc.RootElement()->FirstChildElement(c.element)), c.attributes);
    }

    // "no path set" is an ordinary text when read back.
    ASSERT_EQ(LoadFrom(ConfigXml("<OptionalEXEsettings path=\"no path set\"/>")), 0);
    // The placeholder written for an empty path is not turned back into an empty one, so after one
    // save and load the path is this text.
    EXPECT_STREQ(AppSettings.OptionalExePath, "no path set");
}

TEST_F(SettingsTest, ReaderRulesForSingleElements)
{
    // A reference to the live record, so the checks see what the load of their own case has put
    // there.
    const APP_SETTINGS& s = AppSettings;
    struct Case {
        const char* name;
        std::string inner;
        std::function<void()> check;
    };
    // Far longer than the 259 characters a text field keeps.
    const std::string longText(5000, 'x');
    const Case cases[] = {
        {"timeout raised and capped", "<SocketTimeout seconds=\"0\" useconds=\"5000\"/>",
         [&] {
             // Seconds are held within 1 to 6 and the second number within 0 to 1000, so 0 is
             // raised to 1 and 5000 lowered to 1000.
             EXPECT_EQ(s.SocketTimeoutSeconds, 1);
             EXPECT_EQ(s.SocketTimeoutUseconds, 1000);
         }},
        {"timeout seconds capped at 6", "<SocketTimeout seconds=\"60\" useconds=\"999\"/>",
         [&] {
             EXPECT_EQ(s.SocketTimeoutSeconds, 6);
             EXPECT_EQ(s.SocketTimeoutUseconds, 999);
         }},
        {"negative milliseconds would wait forever", "<SocketTimeout seconds=\"2\" useconds=\"-5000\"/>",
         [&] {
             // Each part is corrected by itself: the 2 is in range and stays although the other
             // number is not.
             EXPECT_EQ(s.SocketTimeoutSeconds, 2);
             EXPECT_EQ(s.SocketTimeoutUseconds, 0);
         }},
        {"key without modifier", "<Minimize Key=\"65\"/>",
         [&] {
             // 65 is the code of 'A'. Attributes that are missing here keep their defaults, each
             // for itself.
             EXPECT_EQ(s.MinimizeKey, 'A');
             EXPECT_EQ(s.ModKey, 1);
             EXPECT_EQ(s.MinimizeEnable, 1);
             EXPECT_STREQ(s.WindowNames, kDefaultWindowNames);
         }},
        {"key keeps its low byte", "<Minimize Key=\"322\" ModKey=\"4\" enable=\"0\"/>",
         [&] {
             // 322 is 256 + 66, and 66 is the code of 'B'.
             EXPECT_EQ(s.MinimizeKey, 'B');
             EXPECT_EQ(s.ModKey, 4);
             EXPECT_EQ(s.MinimizeEnable, 0);
         }},
        {"non-numeric attributes count as missing", "<Minimize Key=\"A\" ModKey=\"ctrl\"/>",
         [&] {
             // The key has to be given as a number: a letter is not taken as its character code,
             // and the default 'Z' stays.
             EXPECT_EQ(s.MinimizeKey, 'Z');
             EXPECT_EQ(s.ModKey, 1);
         }},
        {"present elements without attributes read 0",
         "<BuddyList/><MapPreview/><SocketTimeout/><BuddyNotify/>",
         [&] {
             // An element that is there but lacks its flag turns the flag off, while a missing
             // element leaves the default 1. The key, the modifier and the texts behave
             // differently and keep their defaults.
             EXPECT_EQ(s.BuddyListShow, 0);
             EXPECT_EQ(s.BuddyListSortAscending, 0);
             EXPECT_EQ(s.MapPreviewShow, 0);
             EXPECT_EQ(s.SocketTimeoutSeconds, 1); // 0, then raised
             EXPECT_EQ(s.BuddyNotifyEnable, 0);
             EXPECT_STREQ(s.BuddyNotifyWavFile, "notify.wav");
         }},
        {"missing elements keep their defaults", "",
         [&] {
             // With an empty root element the file still counts as read, so the load returns 0
             // although each value is a default.
             EXPECT_STREQ(s.WineCommand, "wine");
             EXPECT_EQ(s.BuddyListShow, 1);
             EXPECT_EQ(s.MapPreviewShow, 1);
             EXPECT_EQ(s.BuddyNotifyEnable, 1);
             EXPECT_EQ(s.PlayerListShow, 1);
         }},
        {"flags become 0 or 1, column stays signed",
         "<BuddyList show=\"7\" SortAscending=\"-2\" ColumnSort=\"-4\"/>",
         [&] {
             // Any number other than 0 turns a flag on, so 7 and also -2 become 1.
             EXPECT_EQ(s.BuddyListShow, 1);
             EXPECT_EQ(s.BuddyListSortAscending, 1);
             EXPECT_EQ(s.BuddyListColumnSort, -4);
         }},
        {"player list with other attributes", "<PlayerList show=\"1\" width=\"300\" colour=\"red\"/>",
         [&] { EXPECT_EQ(s.PlayerListShow, 1); }},
        {"buddy notice read but not written", "<BuddyNotify enable=\"0\" wav_file=\"ding.wav\"/>",
         [&] {
             EXPECT_EQ(s.BuddyNotifyEnable, 0);
             EXPECT_STREQ(s.BuddyNotifyWavFile, "ding.wav");
         }},
        {"last game view in range", "<LastGameView index=\"8\"/>",
         [&] {
             // There are nine games, so 8 is the last valid index.
             EXPECT_EQ(s.LastGameView, 8);
             EXPECT_EQ(g_currentGame, 8);
         }},
        {"last game view out of range", "<LastGameView index=\"9\"/>",
         [&] {
             // An index outside the table falls back to game 0 in the record and in the current
             // game, so that neither can be used to read past the table.
             EXPECT_EQ(s.LastGameView, 0);
             EXPECT_EQ(g_currentGame, 0);
         }},
        {"last game view negative", "<LastGameView index=\"-1\"/>",
         [&] { EXPECT_EQ(g_currentGame, 0); }},
        {"texts cut to 259 characters",
         "<Minimize WindowNames=\"" + longText + "\"/><OptionalEXEsettings cmd=\"" + longText +
             "\" path=\"" + longText + "\"/>",
         [&] {
             EXPECT_EQ(std::string(s.WindowNames), std::string(259, 'x'));
             EXPECT_EQ(std::string(s.OptionalExeCmd), std::string(259, 'x'));
             EXPECT_EQ(std::string(s.OptionalExePath), std::string(259, 'x'));
             // The window name has no attribute in this case and keeps its default beside the two
             // cut texts.
             EXPECT_STREQ(s.OptionalExeWindowName, "TEAMSPEAK 2");
         }},
        {"keys not read back have no effect",
         "<OptionalEXEsettings CloseOnExitServer=\"1\" MinimizeOnLaunch=\"1\"/>"
         "<TreeView Version=\"9.9\"/><Versions><MainVersion>1.0</MainVersion></Versions>",
         [&] {
             // The save writes these three, but a load does not take them from the file.
             EXPECT_EQ(s.CloseOnExitServer, 0);
             EXPECT_EQ(s.MinimizeOnLaunch, 0);
             EXPECT_STREQ(TreeViewVersion, "");
         }},
        {"the first element of a name counts",
         "<mIRC enable=\"1\"/><mIRC enable=\"0\"/><AutoStart enable=\"1\"/>",
         [&] {
             // A second element of the same name is ignored, but elements of other names after it
             // are still read.
             EXPECT_EQ(s.mIRCEnable, 1);
             EXPECT_EQ(s.AutoStart, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT, because the checks mean nothing if the file was refused and the defaults were
        // loaded instead.
        ASSERT_EQ(LoadFrom(ConfigXml(c.inner)), 0);
        c.check();
    }
}

TEST_F(SettingsTest, ReaderRulesForNameValueLists)
{
    const APP_SETTINGS& s = AppSettings;
    struct Case {
        const char* name;
        std::string inner;
        std::function<void()> check;
    };
    // These lists are searched by the name attribute, and the value text is converted afterwards.
    // The first entry with the exact name decides, even when it has no value: then the default
    // stays and a later entry is not tried. A number too big for a byte field keeps its low byte,
    // so 300 becomes 300 - 256 = 44.
    const Case cases[] = {
        {"atoi conversion",
         "<Options><General name=\"MaxScanThreads\" value=\"12abc\"/>"
         "<General name=\"Transparancy\" value=\" -7\"/></Options>"
         "<Filters><Filter name=\"NumMaxPlayers\" value=\"abc\"/>"
         "<Filter name=\"NumMinPlayers\" value=\"+5\"/></Filters>",
         [&] {
             // Conversion skips leading blanks, takes a sign and stops at the first other
             // character: "12abc" gives 12, " -7" gives -7, and "abc" gives 0 and not the default.
             EXPECT_EQ(s.MaxScanThreads, 12);
             EXPECT_EQ(s.Transparancy, -7);
             EXPECT_EQ(s.NumMaxPlayers, 0);
             EXPECT_EQ(s.NumMinPlayers, 5);
         }},
        {"non-numeric value reads as 0", "<Options><General name=\"MaxScanThreads\" value=\"many\"/></Options>",
         [&] { EXPECT_EQ(s.MaxScanThreads, 0); }},
        {"huge number held at the limit",
         "<Options><General name=\"MaxScanThreads\" value=\"99999999999999999999999\"/></Options>"
         "<Filters><Filter name=\"NumMaxPlayers\" value=\"-99999999999999999999999\"/></Filters>",
         [&] {
             // Numbers beyond 32 bits stop at the nearest limit instead of wrapping around to some
             // unrelated value.
             EXPECT_EQ(s.MaxScanThreads, INT32_MAX);
             EXPECT_EQ(s.NumMaxPlayers, INT32_MIN);
         }},
        {"bytes keep their low byte", "<Options><General name=\"Transparancy\" value=\"300\"/></Options>",
         [&] { EXPECT_EQ(s.Transparancy, 44); }},
        {"names match exactly, element names do not matter",
         "<Filters><X name=\"ping\" value=\"50\"/><Y name=\"Ping \" value=\"60\"/>"
         "<Z name=\"Ping\" value=\"70\"/><Z name=\"Ping\" value=\"80\"/>"
         "<Q value=\"1\"/></Filters>",
         [&] { EXPECT_EQ(s.Ping, 70); }},
        {"entry without value is absent",
         "<Options><General name=\"MaxScanThreads\"/>"
         "<General name=\"MaxScanThreads\" value=\"8\"/></Options>",
         [&] { EXPECT_EQ(s.MaxScanThreads, 32); }},
        {"ping 0 means no limit", "<Filters><Filter name=\"Ping\" value=\"0\"/></Filters>",
         [&] { EXPECT_EQ(s.Ping, 9999); }},
        {"scan pause clamped high", "<Options><General name=\"ScanPause\" value=\"5000\"/></Options>",
         [&] { EXPECT_EQ(s.ScanPause, 1000); }},
        {"scan pause clamped low", "<Options><General name=\"ScanPause\" value=\"-1\"/></Options>",
         [&] { EXPECT_EQ(s.ScanPause, 0); }},
        {"scan pause in range", "<Options><General name=\"ScanPause\" value=\"0\"/></Options>",
         [&] { EXPECT_EQ(s.ScanPause, 0); }},
        {"scan pause missing", "<Options><General name=\"MaxScanThreads\" value=\"8\"/></Options>",
         [&] {
             // The pause is missing from a list that does exist, so it keeps its default of 100
             // while its neighbour is read.
             EXPECT_EQ(s.ScanPause, 100);
             EXPECT_EQ(s.MaxScanThreads, 8);
         }},
        {"master grace in range", "<Options><General name=\"MasterGrace\" value=\"0\"/></Options>",
         [&] { EXPECT_EQ(s.MasterGrace, 0); }},
        {"master grace bounded high", "<Options><General name=\"MasterGrace\" value=\"9000\"/></Options>",
         [&] {
             // The value is moved to the nearest limit and the log names the old value, the range
             // and the value used.
             EXPECT_EQ(s.MasterGrace, 4000);
             EXPECT_NE(LogText().find("MasterGrace 9000 is outside 0..4000; 4000 is used"),
                       std::string::npos);
         }},
        {"master grace bounded low", "<Options><General name=\"MasterGrace\" value=\"-5\"/></Options>",
         [&] { EXPECT_EQ(s.MasterGrace, 0); }},
        {"scan pacing bounded",
         "<Options><General name=\"ScanInFlight\" value=\"0\"/><General name=\"ScanRate\" value=\"500000\"/>"
         "<General name=\"ScanRetries\" value=\"9\"/><General name=\"ScanEngine\" value=\"7\"/></Options>",
         [&] {
             // Each number has its own range: 0 in flight goes up to 1, the rate comes down to
             // 100000, the retries to 3 and the engine to 1.
             EXPECT_EQ(s.ScanInFlight, 1);
             EXPECT_EQ(s.ScanRate, 100000);
             EXPECT_EQ(s.ScanRetries, 3);
             EXPECT_EQ(s.ScanEngine, 1);
             const std::string log = LogText();
             EXPECT_NE(log.find("ScanInFlight 0 is outside 1..20000; 1 is used"), std::string::npos);
             EXPECT_NE(log.find("ScanRate 500000 is outside 10..100000; 100000 is used"), std::string::npos);
         }},
        {"scan pacing in range",
         "<Options><General name=\"ScanInFlight\" value=\"20000\"/><General name=\"ScanRate\" value=\"10\"/></Options>",
         [&] {
             // Both values lie exactly on a limit and are accepted unchanged, so the limits belong
             // to the range.
             EXPECT_EQ(s.ScanInFlight, 20000);
             EXPECT_EQ(s.ScanRate, 10);
             EXPECT_EQ(s.ScanRetries, 1);
         }},
        {"sort lists",
         "<Sort><SortServerList><SortColumn name=\"Ascending\" value=\"1\"/></SortServerList>"
         "<SortServerList/>"
         "<Other><SortColumn name=\"Ascending\" value=\"1\"/></Other>"
         "<SortServerList name=\"LastSortColumn\" value=\"4\"/></Sort>",
         [&] {
             // Sort entries are matched by position, not by element name. The empty second element
             // uses up place 1, and the element named Other fills place 2.
             EXPECT_EQ(ServerListSortAscending[0], 1);
             EXPECT_EQ(ServerListSortAscending[1], 0); // no child elements: nothing read
             EXPECT_EQ(ServerListSortAscending[2], 1); // any sibling element counts
             EXPECT_EQ(ServerListSortAscending[3], 0);
             EXPECT_EQ(LastSortColumn, 4);
         }},
        {"sort without last column", "<Sort/>", [&] { EXPECT_EQ(LastSortColumn, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadFrom(ConfigXml(c.inner)), 0);
        c.check();
    }
}

TEST_F(SettingsTest, GamesAreMatchedByPosition)
{
    // Taken before the first load, because the load changes the table these texts are compared
    // with.
    const std::vector<std::string> builtIn = Defaults().second;

    // Eight games, the first without "MapPreview" and "Cmd", the second with
    // the keys that are rebuilt from memory at every save.
    std::string games = GameXml({{"GameName", "First"},
                                 {"MasterServerPort", "1234"},
                                 {"Protocol", "abc"},
                                 {"FilterMod", "3"}});
    // The second game carries both kinds of key: six whose values are ignored in favour of the
    // built-in ones, and "MapPreview", which is read.
    games += GameXml({{"GameName", "Second"},
                      {"ProtcolName", "zz"},
                      {"gametype", "5"},
                      {"IconIndex", "99"},
                      {"yawn", "y"},
                      {"webpath", "w"},
                      {"splatterladder", "s"},
                      {"MapPreview", "own"}});
    for (int g = 2; g < 8; ++g)
        games += GameXml({{"GameName", "G" + std::to_string(g)}, {"Active", "1"}});
    ASSERT_EQ(LoadFrom(ConfigXml("<Games>" + games + "</Games>")), 0);

    const GAME_INFO& first = GameTable[0];
    // Once a game has an entry in the file, a text that is missing there becomes empty; the
    // built-in text is not kept.
    EXPECT_STREQ(first.GameName, "First");
    EXPECT_STREQ(first.MapPreview, "");
    EXPECT_STREQ(first.Cmd, "");
    EXPECT_STREQ(first.Path, "");
    EXPECT_STREQ(first.MasterServer, "");
    EXPECT_EQ(first.MasterServerPort, 1234);
    // "abc" is present but not a number, so it reads as 0. That is not the same as a missing
    // number, which leaves the built-in value.
    EXPECT_EQ(first.Protocol, 0);
    EXPECT_EQ(first.FilterMod, 3);
    EXPECT_EQ(first.Active, 0);

    const GAME_INFO& second = GameTable[1];
    EXPECT_STREQ(second.MapPreview, "own");
    // The file says "zz", 5 and 99, but the built-in values stay.
    EXPECT_STREQ(second.ProtcolName, "etqw");
    EXPECT_EQ(second.gametype, 1);
    EXPECT_EQ(second.IconIndex, 22);
    EXPECT_STREQ(second.yawn, "");
    EXPECT_STREQ(second.webpath, "");
    EXPECT_STREQ(second.splatterladder, "");
    EXPECT_EQ(second.MasterServerPort, 0); // missing number keeps the built-in value

    EXPECT_STREQ(GameTable[7].GameName, "G7");
    EXPECT_EQ(GameTable[7].Active, 1);
    // The file holds eight games, so the ninth is not touched at all and keeps its built-in texts
    // too.
    EXPECT_EQ(Describe(GameTable[8]), builtIn[8]);

    // A Game without entries ends the walk; later ones are not read.
    games = GameXml({{"GameName", "A"}}) + "<Game/>" + GameXml({{"GameName", "C"}});
    // The empty second Game stops the reading, so places 1 and 2 both keep their built-in values
    // and "C" is found nowhere.
    ASSERT_EQ(LoadFrom(ConfigXml("<Games>" + games + "</Games>")), 0);
    EXPECT_STREQ(GameTable[0].GameName, "A");
    EXPECT_EQ(Describe(GameTable[1]), builtIn[1]);
    EXPECT_EQ(Describe(GameTable[2]), builtIn[2]);

    // Ten games: the tenth is ignored; names are cut to 259 characters.
    games.clear();
    // Game g is named with 300 copies of one letter, 'a' for the first, so the ninth has 'i' and
    // the tenth, 'j', must not appear.
    for (int g = 0; g < 10; ++g)
        games += GameXml({{"GameName", std::string(300, static_cast<char>('a' + g))}});
    ASSERT_EQ(LoadFrom(ConfigXml("<Games>" + games + "</Games>")), 0);
    EXPECT_EQ(std::string(GameTable[8].GameName), std::string(259, 'i'));
}

TEST_F(SettingsTest, RootMayHaveAnyName)
{
    // The first element is the root; a later top-level element is not looked at.
    ASSERT_EQ(LoadFrom("<?xml version=\"1.0\"?><!-- c --><Other><mIRC enable=\"1\"/></Other>"
                       "<VLTRcfg><mIRC enable=\"0\"/><AutoStart enable=\"1\"/></VLTRcfg>"),
              0);
    EXPECT_EQ(AppSettings.mIRCEnable, 1);
    // The second top-level element would have set this to 1; the default 0 shows that it was not
    // read.
    EXPECT_EQ(AppSettings.AutoStart, 0);
}

TEST_F(SettingsTest, UnreadableFilesLeaveTheDefaults)
{
    const auto [defaultRecord, defaultGames] = Defaults();
    std::string deep;
    // Opens 5000 elements inside each other and closes none, which the parser has to refuse
    // without running out of stack.
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    // Two of the broken files contain a valid mIRC element that says 1. It must not leak into the
    // record, because a file is taken as a whole or not at all. The binary case gives its length,
    // 13, because its first byte is zero.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"truncated", "<?xml version=\"1.0\"?>\n<VLTRcfg><mIRC enable=\"1\"/><Games><Game>"},
        {"no root element", "<?xml version=\"1.0\"?>\n<!-- nothing here -->\n"},
        {"binary junk", std::string("\x00\xff\xfe<VLTRcfg>\x01", 13)},
        {"nested too deep", "<VLTRcfg><mIRC enable=\"1\"/>" + deep},
        {"bad attribute", "<VLTRcfg><mIRC enable=1/></VLTRcfg>"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Leftovers that a failed load must not keep.
        AppSettings.mIRCEnable = 1;
        // The table has to be set back as well as the record, so a stale name is planted in both
        // kinds of state before each load.
        CopyText(GameTable[0].GameName, "stale");
        LastSortColumn = 7;
        EXPECT_EQ(LoadFrom(bytes), 1);
        EXPECT_EQ(Describe(AppSettings), defaultRecord);
        EXPECT_EQ(Describe(GameTable[0]), defaultGames[0]);
        EXPECT_EQ(LastSortColumn, 7);
    }

    // A folder under the file's name is one more thing that cannot be read; the file of the last
    // case has to go first to make room for it.
    std::filesystem::remove(ConfigPath());
    std::filesystem::create_directory(ConfigPath());
    EXPECT_EQ(LoadSettings(), 1);
    EXPECT_EQ(Describe(AppSettings), defaultRecord);
}

TEST_F(SettingsTest, OddFilesInPlaceOfTheConfigLoadTheDefaultsPromptly)
{
    const auto [defaultRecord, defaultGames] = Defaults();
    for (OddFile kind : kOddFiles) {
        SCOPED_TRACE(OddFileName(kind));
        ASSERT_TRUE(PlaceOddFile(ConfigPath(), kind));
        // Planted so that the comparison below fails if the load returns early without setting the
        // defaults.
        AppSettings.mIRCEnable = 1;
        {
            // A read from a fifo or an endless device may not return, so the load runs inside a
            // bounded scope.
            BoundedStep bounded;
            EXPECT_EQ(LoadSettings(), 1);
        }
        EXPECT_EQ(Describe(AppSettings), defaultRecord);
        // The log line names the path, the problem and the outcome. For the oversized file the
        // limit follows the problem text: 4194304 bytes, which is 4 times 1024 times 1024.
        EXPECT_TRUE(LogHasLine(LogText(), LOG_INTERNAL,
                               "Settings file " + ConfigPath() + " " + OddFileProblem(kind) +
                                   (kind == OddFile::Oversized ? " 4194304 bytes" : "") +
                                   "; defaults are used"));
    }
}

TEST_F(SettingsTest, SavingThroughALinkKeepsTheLinkAndWritesItsTarget)
{
    // Settings kept in a dotfiles repository and linked into the user folder.
    std::filesystem::create_directories(sandbox.Path("dotfiles"));
    const std::string target = sandbox.Path("dotfiles/config.xml");
    // The target starts with the flag at 0, so finding 1 in it later proves that the save went
    // through the link.
    WriteWholeFile(target, "<VLTRcfg><mIRC enable=\"0\"/></VLTRcfg>");
    // A relative link is resolved from the folder it lies in, so this relies on the user folder
    // being next to dotfiles. The same text is compared after the save, so a link rewritten with a
    // full path would fail.
    const std::string linkText = "../dotfiles/config.xml";
    ASSERT_EQ(::symlink(linkText.c_str(), ConfigPath().c_str()), 0);

    LoadSettings();
    AppSettings.mIRCEnable = 1;
    SaveSettings();

    ASSERT_TRUE(std::filesystem::is_symlink(ConfigPath()));
    EXPECT_EQ(std::filesystem::read_symlink(ConfigPath()).string(), linkText);
    EXPECT_NE(ReadWholeFile(target).find("<mIRC enable=\"1\""), std::string::npos);
    // The target's folder must hold nothing but the target once the save is over.
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Path("dotfiles")))
        EXPECT_EQ(entry.path().filename(), "config.xml") << "no temporary file stays behind";
    // Set to the other value, so the 1 after the load has to come through the link.
    AppSettings.mIRCEnable = 0;
    EXPECT_EQ(LoadSettings(), 0);
    EXPECT_EQ(AppSettings.mIRCEnable, 1);
}

TEST_F(SettingsTest, FilterTreeHookRunsBeforeTheSave)
{
    // The hook lambda captures nothing, so what it notes goes into static variables, which it can
    // reach without a capture.
    static int calls;
    static bool fileExistedAtHook;
    // Statics keep their values when the test is repeated in one process, so both are set here.
    // The second starts as true, so a hook that is not called makes the check for false fail.
    calls = 0;
    fileExistedAtHook = true;
    SetFilterTreeSaveHook([] {
        ++calls;
        fileExistedAtHook = FileExists(UserDataPath("config.xml"));
    });
    LoadSettings();
    SaveSettings();
    // One call after a load and a save: the load does not run the hook.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fileExistedAtHook);
    EXPECT_TRUE(FileExists(ConfigPath()));

    SetFilterTreeSaveHook(nullptr);
    SaveSettings();
    // The save with no hook set works and leaves the count alone.
    EXPECT_EQ(calls, 1);
}

// Shares the check for saves that cannot write. Each test supplies a function that makes writing
// fail, saves and puts the limit or mode back, together with a folder where the log can still be
// written.
class UnwritableSettingsTest : public SettingsTest {
protected:
    // Saves once (the old file), changes a value, and checks that a failing
    // save keeps the old bytes, leaves no temporary file and still logs DONE.
    void ExpectFailedSaveKeepsOldFile(const std::function<void()>& failingSave,
                                      const std::string& logFolder)
    {
        LoadSettings();
        SaveSettings();
        const std::string before = ReadWholeFile(ConfigPath());
        ASSERT_FALSE(before.empty());
        // Makes the new content differ from the old; otherwise a save that did succeed would leave
        // the same bytes and go unnoticed.
        AppSettings.mIRCEnable = 1;

        // The log is moved for the failing save only and goes back to the user folder before the
        // results are checked. The folder has to end with a slash, because the file name is joined
        // to it directly further down.
        SetLogFolder(logFolder);
        RestartEventLog();
        failingSave();
        SetLogFolder(g_szUserDataFolder);

        EXPECT_EQ(ReadWholeFile(ConfigPath()), before);
        // Temporary files are looked for by the beginning of their name, "config.xml.", with the
        // dot at the end so that the settings file itself does not match.
        for (const auto& entry : std::filesystem::directory_iterator(sandbox.UserDir()))
            EXPECT_EQ(entry.path().filename().string().find("config.xml."), std::string::npos)
                << entry.path();
        std::string log = ReadWholeFile(logFolder + "Log.htm");
        // Both lines are expected although nothing was written, so the log cannot be used to tell
        // whether the save worked.
        EXPECT_TRUE(LogHasLine(log, LOG_OPERATION, "Saving config"));
        EXPECT_TRUE(LogHasLine(log, LOG_OPERATION, "Saving config...DONE!"));
    }
};

TEST_F(UnwritableSettingsTest, FullDiskKeepsTheOldFile)
{
    ExpectFailedSaveKeepsOldFile(
        [] {
            // The file-size limit makes the write fail like a full disk, even for root.
            struct rlimit old {};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
            struct rlimit small = old;
            // The limit holds for each file the process writes, the log included. 2048 bytes are
            // too few for nine games with 25 entries each, yet have to be enough for the log lines
            // checked afterwards.
            small.rlim_cur = 2048;
            // Going over the limit would otherwise end the process with SIGXFSZ; ignored, it turns
            // into a write error.
            auto previous = std::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            SaveSettings();
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
        },
        g_szUserDataFolder);
}

TEST_F(UnwritableSettingsTest, ReadOnlyFolderKeepsTheOldFile)
{
    const std::string user = sandbox.UserDir();
    // Mode bits do not hold root back, so the whole check runs as another user. That includes the
    // first save, which has to work before the folder is closed.
    const bool ran = RunWithoutRoot(sandbox.Root(), [&] {
        ExpectFailedSaveKeepsOldFile(
            [&] {
                // 0555 still allows reading and entering the folder but not creating or renaming
                // files in it. The log therefore goes to the sandbox root.
                ASSERT_EQ(::chmod(user.c_str(), 0555), 0);
                ASSERT_NE(::access(user.c_str(), W_OK), 0) << "the folder stayed writable";
                SaveSettings();
                ::chmod(user.c_str(), 0755);
            },
            sandbox.Root() + "/");
    });
    // Where the user cannot be changed the body did not run, and the test is reported as skipped,
    // not as passed.
    if (!ran)
        GTEST_SKIP() << "root cannot become an unprivileged user here";
}

} // namespace

// A native game found installed fills the table's defaults (a first start
// takes it); a path in the settings file is the user's and stays.
TEST_F(SettingsTest, NativeGameFillsOnlyWhatTheFileLeavesUnset)
{
    // The blank in the folder name shows that the path found is kept whole.
    const std::string bin = sandbox.Path("games bin");
    ASSERT_TRUE(CreateFolderWithParents(bin));
    // The content does not matter; the name and the execute permission given next are what make it
    // look like an installed game.
    WriteWholeFile(bin + "/ioquake3", "#!/bin/sh\n");
    ::chmod((bin + "/ioquake3").c_str(), 0755);
    // PATH holds this one folder, so a game that happens to be installed on the machine cannot
    // change the result.
    sandbox.SetEnv("PATH", bin);

    ASSERT_EQ(LoadSettings(), 1); // no file yet
    // The found program replaces the built-in path and also switches the game on.
    EXPECT_EQ(GameTable[GAME_Q3].Path, bin + "/ioquake3");
    EXPECT_TRUE(GameTable[GAME_Q3].Active);

    std::string games;
    // Games are matched by position, so each one needs an entry for this path to land on GAME_Q3.
    // The others get only a name, because a Game without entries would end the reading.
    for (int g = 0; g < MAX_GAMES; ++g)
        games += g == GAME_Q3 ? GameXml({{"Path", "/home/me/q3/quake3e"}, {"Active", "0"}})
                              : GameXml({{"GameName", "G" + std::to_string(g)}});
    ASSERT_EQ(LoadFrom(ConfigXml("<Games>" + games + "</Games>")), 0);
    EXPECT_STREQ(GameTable[GAME_Q3].Path, "/home/me/q3/quake3e");
    // The stored 0 wins over the game being found, so a game that the user switched off stays off.
    EXPECT_FALSE(GameTable[GAME_Q3].Active);
}

// Every save writes each game's path, the untouched default too; a build
// installed after that save is still found at the next start.
TEST_F(SettingsTest, SavedDefaultPathGivesWayToAGameInstalledSince)
{
    const std::string bin = sandbox.Path("games bin");
    ASSERT_TRUE(CreateFolderWithParents(bin));
    sandbox.SetEnv("PATH", bin);
    // The folder is still empty, so nothing is found and the built-in path stays, which the next
    // line makes sure of.
    ASSERT_EQ(LoadSettings(), 1);
    ASSERT_STREQ(GameTable[GAME_Q3].Path, "Quake3.exe");
    // From now on the file contains "Quake3.exe" as if it had been chosen, and the next load must
    // not treat it as the user's own path.
    SaveSettings();

    WriteWholeFile(bin + "/ioquake3", "#!/bin/sh\n");
    ::chmod((bin + "/ioquake3").c_str(), 0755);

    // 0 shows that the file was read. A stored path equal to the built-in one gives way to the
    // program found, while a path of the user's own stays, as the test above shows.
    ASSERT_EQ(LoadSettings(), 0);
    EXPECT_EQ(GameTable[GAME_Q3].Path, bin + "/ioquake3");
}
