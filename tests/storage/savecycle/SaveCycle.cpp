/*
 * Writes files whose whole content follows from one generation number, then recovers that number
 * from what the loaders return. The small helpers at the top are the shared recipe: the writer
 * fills records with them, and each reader takes a number from the loaded data, rebuilds the
 * expected values and compares. Data passes through the program's global settings and server
 * collections, so reading overwrites what saving put there. Generations must not be negative,
 * since counts and padding lengths come from remainders.
 */
#include "storage/savecycle/SaveCycle.h"

#include "browse/FilterTreeFile.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/ServerCollection.h"
#include "core/ServerInfo.h"
#include "core/Text.h"
#include "storage/PasswordStore.h"
#include "storage/ServerListFile.h"
#include "storage/Settings.h"

#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kBasePort = 27960;

// Sizes change with the generation, so a torn file cannot pass for a whole one.
int ServerCount(int generation) { return 1 + generation % 37; }
// Like the server count, this is at least 1, so a reader can treat an empty result as a fault.
// Generation 40 gives 1 + 40 % 37 = 4 servers and 1 + 40 % 11 = 8 tree items.
int TreeItemCount(int generation) { return 1 + generation % 11; }
std::string Mark(int generation) { return "gen-" + std::to_string(generation); }
// The tail of 0 to 16 x's makes the length vary as well as the digits: prefix "r" and generation
// 20 give "r20xxx", because 20 % 17 is 3.
std::string Padded(const char* prefix, int generation) { return prefix + std::to_string(generation) + std::string(generation % 17, 'x'); }
std::string ServerAddress(int game) { return "10.0.0." + std::to_string(game + 1); }

// Follows links, and counts every stat failure as absent, not just a missing file.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The generation `text` was made from ("gen-<n>" followed by `padding`), or -1.
int GenerationOf(const std::string& text)
{
    if (text.rfind("gen-", 0) != 0)
        return -1;
    // Scanning starts just past the four characters of "gen-" and stops at the first non-digit, so
    // "gen-20xxx" yields 20.
    size_t end = 4;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    // Nine digits at most keeps std::stoi within int: 999999999 fits, while ten digits might
    // overflow and throw.
    if (end == 4 || end - 4 > 9)
        return -1;
    return std::stoi(text.substr(4, end - 4));
}

// Replaces the game's whole collection under its lock. The guard is released on return, before
// SaveGeneration calls SaveServerList.
void FillServers(int game, int generation)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    servers.ClearLocked();
    for (int i = 0; i < ServerCount(generation); ++i) {
        SERVER_INFO s;
        std::memset(&s, 0, sizeof(s));
        CopyText(s.szAddress, ServerAddress(game).c_str());
        CopyText(s.szServerName, Mark(generation).c_str());
        // Consecutive ports make entries of one generation distinct and record their order;
        // ServerListGeneration expects entry i at kBasePort + i.
        s.nPort = kBasePort + i;
        // The numeric form of ServerAddress: game 2 gives 0x0A000003, which is 10.0.0.3.
        s.dwIP = 0x0A000001u + static_cast<uint32_t>(game);
        s.dwPing = PING_NO_ANSWER;
        s.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
        s.bFavorite = 1;
        // The passwords go to the entry on kBasePort, the port PasswordGeneration uses to build
        // its lookup key.
        if (i == 0) {
            // One stored entry per game, rewritten every generation.
            CopyText(s.szRconPassword, Padded("r", generation).c_str());
            CopyText(s.szPrivatePassword, Padded("j", generation).c_str());
        }
        servers.AppendLocked(s);
    }
}

std::vector<TREE_ITEM_RECORD> TreeRecords(int generation)
{
    std::vector<TREE_ITEM_RECORD> records(static_cast<size_t>(TreeItemCount(generation)));
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].name = Mark(generation);
        records[i].tag = "Item";
        records[i].strval = "zz";
        // The index makes each record different, so a swapped or repeated item fails the
        // comparison in TreeGeneration.
        records[i].value = static_cast<int32_t>(i);
        records[i].level = 2;
    }
    return records;
}

// Each reader below answers the generation its file holds, or sets `fault`.
int SettingsGeneration(int loaded, std::string& fault)
{
    if (loaded != 0) {
        fault = "config.xml does not load";
        return -1;
    }
    std::string names(FieldText(AppSettings.WindowNames));
    int generation = GenerationOf(names);
    // The negative test comes first so that -1 never reaches the padding length, where it would
    // become a huge size.
    if (generation < 0 || names != Mark(generation) + std::string(generation % 17, 'x'))
        fault = "config.xml holds \"" + names + "\"";
    return generation;
}

int ServerListGeneration(int game, std::string& fault)
{
    LoadServerList(game);
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    const std::string name(FieldText(GameTable[game].ServerListFile));
    if (servers.vServers.empty()) {
        fault = name + " holds no server";
        return -1;
    }
    // The first entry proposes the generation; the count and each entry then have to agree with
    // it. If it says 40, exactly 4 servers named "gen-40" must follow on ports 27960 to 27963.
    int generation = GenerationOf(servers.vServers[0].szServerName);
    bool whole = generation >= 0 && static_cast<int>(servers.vServers.size()) == ServerCount(generation);
    for (size_t i = 0; whole && i < servers.vServers.size(); ++i) {
        const SERVER_INFO& s = servers.vServers[i];
        whole = Mark(generation) == s.szServerName && s.nPort == kBasePort + static_cast<int>(i) &&
                ServerAddress(game) == s.szAddress;
    }
    if (!whole)
        fault = name + " is not one whole generation (" + std::to_string(servers.vServers.size()) + " servers)";
    return generation;
}

int PasswordGeneration(int game, std::string& fault)
{
    GamePasswords passwords;
    if (!ReadGamePasswords(game, passwords)) {
        fault = "passwords.dat does not load";
        return -1;
    }
    auto it = passwords.find(PasswordKey(ServerAddress(game), kBasePort));
    // FillServers gives passwords to one server per game, so a second entry is as wrong as a
    // missing one.
    if (passwords.size() != 1 || it == passwords.end()) {
        fault = "passwords.dat has " + std::to_string(passwords.size()) + " entries for game " + std::to_string(game);
        return -1;
    }
    // Takes the digits between the prefix and the first x: "r20xxx" has its x at index 3, so two
    // characters, "20", are cut out. Without an x the slice runs to the end. The leading "0" gives
    // std::stoi a digit even when the slice starts with none.
    int generation = std::stoi("0" + it->second.rcon.substr(1, it->second.rcon.find('x') - 1));
    // Both passwords are rebuilt from the number found in the first, so a pair mixed from two
    // generations is a fault too.
    if (it->second.rcon != Padded("r", generation) || it->second.join != Padded("j", generation))
        fault = "passwords.dat holds a torn entry for game " + std::to_string(game);
    return generation;
}

int TreeGeneration(std::string& fault)
{
    TreeFileContent content = ReadFilterTreeFile();
    if (content.status != TreeFileStatus::Read || content.items.empty()) {
        fault = "treeviewcfg.xml does not load";
        return -1;
    }
    int generation = GenerationOf(content.items[0].record.name);
    bool whole = generation >= 0 && static_cast<int>(content.items.size()) == TreeItemCount(generation);
    std::vector<TREE_ITEM_RECORD> expected = whole ? TreeRecords(generation) : std::vector<TREE_ITEM_RECORD>{};
    // Once the count check has passed both vectors have the same length, so one index serves both.
    for (size_t i = 0; whole && i < expected.size(); ++i)
        whole = content.items[i].record.SameContent(expected[i]);
    if (!whole)
        fault = "treeviewcfg.xml is not one whole generation";
    return generation;
}

} // namespace

// The saves run one after another, so a kill between them leaves some files a generation ahead of
// others. That is accepted on reading, where each file is judged by itself.
void SaveGeneration(int generation)
{
    CopyText(AppSettings.WindowNames, (Mark(generation) + std::string(generation % 17, 'x')).c_str());
    SaveSettings();
    for (int game = 0; game < MAX_GAMES; ++game) {
        FillServers(game, generation);
        SaveServerList(game); // also hands the game's passwords to passwords.dat
    }
    WriteFilterTreeFile(TreeRecords(generation));
}

SavedGenerations ReadSavedGenerations()
{
    SavedGenerations result;
    // Keeps only the first fault, and leaves a faulty file out of the map so its number is not
    // taken for a good one.
    auto note = [&result](const std::string& file, int generation, const std::string& fault) {
        if (!fault.empty() && result.fault.empty())
            result.fault = fault;
        if (fault.empty())
            result.files[file] = generation;
    };
    // The readers set this string but do not clear it, so it is emptied before each later use;
    // otherwise one fault would be charged to the next file as well.
    std::string fault;
    // First, as at start: the game table it sets names the list files.
    const int loaded = LoadSettings();
    // A file that does not exist yet is skipped without a fault.
    if (Exists(UserDataPath("config.xml"))) {
        int generation = SettingsGeneration(loaded, fault);
        note("config.xml", generation, fault);
    }
    for (int game = 0; game < MAX_GAMES; ++game) {
        const std::string name(FieldText(GameTable[game].ServerListFile));
        if (Exists(UserDataPath(name))) {
            fault.clear();
            int generation = ServerListGeneration(game, fault);
            note(name, generation, fault);
        }
    }
    if (Exists(UserDataPath("passwords.dat"))) {
        // Per game, since each list save rewrites the file for its own game.
        for (int game = 0; game < MAX_GAMES; ++game) {
            fault.clear();
            GamePasswords passwords;
            ReadGamePasswords(game, passwords);
            if (passwords.empty())
                continue; // this game's first save had not come yet
            // Each game gets its own key, such as "passwords.dat:3", because a kill partway
            // through the games leaves their entries at different generations.
            int generation = PasswordGeneration(game, fault);
            note("passwords.dat:" + std::to_string(game), generation, fault);
        }
    }
    if (Exists(UserDataPath("treeviewcfg.xml"))) {
        fault.clear();
        int generation = TreeGeneration(fault);
        note("treeviewcfg.xml", generation, fault);
    }
    return result;
}
