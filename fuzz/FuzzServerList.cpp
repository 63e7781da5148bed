// A "*.servers" file loaded, saved and loaded again: the second load must
// give what the first one kept. The first byte picks the game.
#include "FuzzSupport.h"

#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/ServerCollection.h"
#include "core/Text.h"
#include "protocol/Records.h"
#include "storage/ServerListFile.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<SERVER_INFO> Loaded(int game)
{
    ClearAllServerLists();
    LoadServerList(game);
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    return servers.vServers;
}

// Records the save keeps: the rest are dropped on purpose.
std::vector<SERVER_INFO> KeptOnSave(const std::vector<SERVER_INFO>& records)
{
    std::vector<SERVER_INFO> kept;
    for (const SERVER_INFO& record : records)
        if (record.cFailures < 5 || record.bFavorite)
            kept.push_back(record);
    return kept;
}

// The file image with nIndex (a position) and the tag left out, and the
// passwords as text only: the file holds them as zero bytes, the store as
// text. The store keys passwords by address and port, so they are compared
// only for a record whose address is not empty and whose key no other record
// shares.
std::string Comparable(SERVER_INFO record, bool ownStoreEntry)
{
    record.nIndex = 0;
    // The load checks two tag bytes only and the save writes the whole tag.
    std::memcpy(record.szFileTag, "SERV", sizeof(record.szFileTag));
    const std::string rcon(ownStoreEntry ? FieldText(record.szRconPassword) : "");
    const std::string join(ownStoreEntry ? FieldText(record.szPrivatePassword) : "");
    std::memset(record.szRconPassword, 0, sizeof(record.szRconPassword));
    std::memset(record.szPrivatePassword, 0, sizeof(record.szPrivatePassword));
    uint8_t image[SERVER_INFO_FILE_SIZE];
    SerializeServerInfo(record, image);
    return std::string(reinterpret_cast<const char*>(image), sizeof(image)) + rcon + '\n' + join;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UsePrivateRoot();
    if (size < 1)
        return 0;
    const int game = data[0] % MAX_GAMES;
    const std::string fileName(FieldText(GameTable[game].ServerListFile));
    RemoveUserFile("passwords.dat");
    RemoveUserFile((fileName + "_backup").c_str());
    ForgetListedPasswords();
    WriteUserFile(fileName.c_str(), InputText(data + 1, size - 1));

    const std::vector<SERVER_INFO> loaded = Loaded(game);
    const std::vector<SERVER_INFO> first = KeptOnSave(loaded);
    SaveServerList(game);
    const std::vector<SERVER_INFO> second = Loaded(game);

    FUZZ_REQUIRE(first.size() == second.size(), "a saved list loads with another number of servers");
    // A record the save drops still hands its passwords to the store.
    std::map<std::pair<std::string, int>, int> uses;
    for (const SERVER_INFO& record : loaded)
        ++uses[{std::string(FieldText(record.szAddress)), record.nPort}];
    for (size_t i = 0; i < first.size(); ++i) {
        const std::string address(FieldText(first[i].szAddress));
        const bool ownEntry = !address.empty() && uses[{address, first[i].nPort}] == 1;
        const std::string before = Comparable(first[i], ownEntry);
        const std::string after = Comparable(second[i], ownEntry);
        if (before != after) {
            size_t at = 0;
            while (before[at] == after[at])
                ++at;
            std::fprintf(stderr, "record %zu differs at file offset %zu\n", i, at);
            FuzzFail("a saved server loads back different");
        }
    }
    ClearAllServerLists();
    ForgetListedPasswords();
    return 0;
}
