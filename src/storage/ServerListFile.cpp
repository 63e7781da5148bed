#include "storage/ServerListFile.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/MessageBox.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "core/ServerCollection.h"
#include "platform/AtomicFile.h"
#include "platform/UserFileRead.h"
#include "storage/PasswordStore.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kFileTag[4] = {'S', 'E', 'R', 'V'};
constexpr int kDroppedAtFailures = 5;
// A quarter of a million records (129 MiB): well above the 100,000 and more
// servers a busy game's masters list.
constexpr size_t kMaxListRecords = size_t{1} << 18;
constexpr size_t kMaxListBytes = kMaxListRecords * SERVER_INFO_FILE_SIZE;

// Which password fields of which servers this session took from the store or
// put into it, per game (see ForgetListedPasswords).
struct ListedFields {
    bool rcon = false;
    bool join = false;
};
std::mutex g_listedMutex;
std::map<PasswordKey, ListedFields> g_listed[MAX_GAMES];

bool ValidGame(int game)
{
    return game >= 0 && game < MAX_GAMES;
}

std::string ListFileName(int game)
{
    return std::string(FieldText(GameTable[game].ServerListFile));
}

PasswordKey KeyOf(const SERVER_INFO& server)
{
    return {std::string(FieldText(server.szAddress)), server.nPort};
}

SERVER_PASSWORDS PasswordsOf(const SERVER_INFO& server)
{
    return {std::string(FieldText(server.szRconPassword)),
            std::string(FieldText(server.szPrivatePassword))};
}

bool KeptInFile(const SERVER_INFO& server)
{
    return server.cFailures < kDroppedAtFailures || server.bFavorite != 0;
}

// A field with text wins. An empty field whose password the store handed out
// (or took) this session was cleared by the user, so the stored one goes; any
// other empty field leaves the stored password alone.
std::string WantedPassword(const std::string& own, bool listed, const std::string& stored)
{
    if (!own.empty())
        return own;
    return listed ? std::string() : stored;
}

void StorePasswords(int game, const std::vector<SERVER_INFO>& records)
{
    GamePasswords stored;
    ReadGamePasswords(game, stored);

    // Two records with the same address and port: a password beats none.
    // A record without passwords matters only where the store has an entry.
    GamePasswords own;
    for (const SERVER_INFO& server : records) {
        SERVER_PASSWORDS passwords = PasswordsOf(server);
        PasswordKey key = KeyOf(server);
        if (passwords.Empty() && !stored.count(key))
            continue;
        SERVER_PASSWORDS& slot = own[key];
        if (slot.rcon.empty())
            slot.rcon = passwords.rcon;
        if (slot.join.empty())
            slot.join = passwords.join;
    }

    std::lock_guard<std::mutex> guard(g_listedMutex);
    std::map<PasswordKey, ListedFields>& listed = g_listed[game];
    GamePasswords changes;
    std::map<PasswordKey, ListedFields> nowListed;
    for (const auto& [key, mine] : own) {
        ListedFields was;
        if (auto it = listed.find(key); it != listed.end())
            was = it->second;
        SERVER_PASSWORDS known;
        if (auto it = stored.find(key); it != stored.end())
            known = it->second;
        SERVER_PASSWORDS wanted{WantedPassword(mine.rcon, was.rcon, known.rcon),
                                WantedPassword(mine.join, was.join, known.join)};
        if (!(wanted == known))
            changes[key] = wanted; // both empty: the entry is removed
        if (!mine.Empty())
            nowListed[key] = {!mine.rcon.empty(), !mine.join.empty()};
    }
    UpdateGamePasswords(game, changes);
    listed = std::move(nowListed);
}

// Fills the empty password fields from the store; a field that came with
// text (a file written in the clear) keeps it until the next save moves it.
void FillPasswords(int game, std::vector<SERVER_INFO>& records)
{
    GamePasswords stored;
    if (!records.empty())
        ReadGamePasswords(game, stored);

    std::lock_guard<std::mutex> guard(g_listedMutex);
    std::map<PasswordKey, ListedFields>& listed = g_listed[game];
    listed.clear();
    for (SERVER_INFO& server : records) {
        PasswordKey key = KeyOf(server);
        if (auto known = stored.find(key); known != stored.end()) {
            if (!server.szRconPassword[0])
                CopyText(server.szRconPassword, known->second.rcon);
            if (!server.szPrivatePassword[0])
                CopyText(server.szPrivatePassword, known->second.join);
        }
        if (server.szRconPassword[0] || server.szPrivatePassword[0]) {
            ListedFields& fields = listed[key];
            fields.rcon = fields.rcon || server.szRconPassword[0];
            fields.join = fields.join || server.szPrivatePassword[0];
        }
    }
}

void AppendFileImage(SERVER_INFO server, std::string& bytes)
{
    std::memcpy(server.szFileTag, kFileTag, sizeof(kFileTag));
    server.dwFileVersion = SERVER_FILE_VERSION;
    std::memset(server.szRconPassword, 0, sizeof(server.szRconPassword));
    std::memset(server.szPrivatePassword, 0, sizeof(server.szPrivatePassword));
    server.reserved508[0] = server.reserved508[1] = 0;
    uint8_t image[SERVER_INFO_FILE_SIZE];
    SerializeServerInfo(server, image);
    bytes.append(reinterpret_cast<const char*>(image), sizeof(image));
}

// Reads records until the end, a trailing partial record or a bad one.
// Returns false when a record failed the tag or version check.
bool ReadRecords(std::string_view bytes, std::vector<SERVER_INFO>& records)
{
    uint8_t image[SERVER_INFO_FILE_SIZE];
    for (; bytes.size() >= sizeof(image); bytes.remove_prefix(sizeof(image))) {
        std::memcpy(image, bytes.data(), sizeof(image));
        SERVER_INFO server;
        DeserializeServerInfo(image, server);
        if (server.szFileTag[0] != 'S' || server.szFileTag[1] != 'E' ||
            server.dwFileVersion != SERVER_FILE_VERSION)
            return false;
        server.nIndex = static_cast<int32_t>(records.size());
        server.bAnswered = 0;
        server.reserved489 = 0;
        server.pPlayers = nullptr;
        server.pServerRules = nullptr;
        server.reserved508[0] = server.reserved508[1] = 0;
        records.push_back(server);
    }
    return true;
}

} // namespace

void SaveServerList(int game)
{
    if (ValidGame(game)) {
        std::vector<SERVER_INFO> records;
        {
            SERVER_COLLECTION& servers = GameServers(game);
            std::lock_guard<std::mutex> guard(servers.lock);
            records = servers.vServers;
        }
        StorePasswords(game, records);

        std::string bytes;
        bytes.reserve(records.size() * SERVER_INFO_FILE_SIZE);
        for (const SERVER_INFO& server : records) {
            if (KeptInFile(server))
                AppendFileImage(server, bytes);
        }
        // Not reported: the status below is shown either way.
        WriteFileAtomically(UserDataPath(ListFileName(game)), bytes);
    }
    SetStatus(STATUS_ICON_INFO, "Saving... DONE!");
}

void LoadServerList(int game)
{
    if (!ValidGame(game))
        return;
    std::string name = ListFileName(game);
    std::string path = UserDataPath(name);
    bool inUserFolder = true;
    std::string bytes;
    UserFileRead read = ReadUserFile(path, kMaxListBytes, bytes);
    if (read.status == UserFileStatus::Missing) {
        path = ExeFolderPath(name);
        inUserFolder = false;
        read = ReadUserFile(path, kMaxListBytes, bytes);
    }

    SERVER_COLLECTION& servers = GameServers(game);
    {
        std::lock_guard<std::mutex> guard(servers.lock);
        GameTable[game].ServerCount = 0;
    }
    if (read.status == UserFileStatus::Missing)
        return;
    if (read.Refused())
        LogMessage(LOG_INTERNAL, "Serverlist %s %s", path.c_str(), read.Problem().c_str());

    std::vector<SERVER_INFO> records;
    bool intact = read.Ok() && ReadRecords(bytes, records);
    bytes = std::string();
    FillPasswords(game, records);

    {
        std::lock_guard<std::mutex> guard(servers.lock);
        servers.ClearLocked();
        for (const SERVER_INFO& server : records)
            servers.AppendLocked(server);
        GameTable[game].ServerCount = static_cast<int32_t>(records.size());
    }

    if (!intact) {
        ShowMessageBox("Error!",
                       "Fatal error while loading serverlist!\nReason could be wrong version "
                       "of file or corrupt file.",
                       MsgButtons::Ok, MsgIcon::Error);
        // The shipped copy in the program folder is never renamed: that folder
        // may be read-only, and the next save writes a user copy that takes over.
        if (inUserFolder) {
            std::string backup = path + "_backup";
            ::unlink(backup.c_str());
            if (std::rename(path.c_str(), backup.c_str()) == 0)
                LogMessage(LOG_INTERNAL, "Damaged serverlist %s kept as %s", path.c_str(), backup.c_str());
        }
    }
}

void SaveAllServerLists()
{
    for (int game = 0; game < MAX_GAMES; ++game)
        SaveServerList(game);
}

void LoadAllServerLists()
{
    for (int game = 0; game < MAX_GAMES; ++game) {
        bool empty = false;
        {
            SERVER_COLLECTION& servers = GameServers(game);
            std::lock_guard<std::mutex> guard(servers.lock);
            empty = servers.vServers.empty();
        }
        if (empty)
            LoadServerList(game);
    }
}

void ForgetListedPasswords()
{
    std::lock_guard<std::mutex> guard(g_listedMutex);
    for (auto& listed : g_listed)
        listed.clear();
}
