#pragma once
// Small builders shared by the server-list and delete-all tests: records made
// in code, whole collections filled under their lock, raw file images.
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "protocol/Records.h"
#include "core/ServerCollection.h"
#include "core/ServerInfo.h"
#include "storage/ServerListFile.h"
#include "support/Sandbox.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

inline SERVER_INFO MakeServer(const char* address, int32_t port, uint32_t ip = 0xC0000201)
{
    SERVER_INFO s;
    std::memset(&s, 0, sizeof(s));
    CopyText(s.szAddress, address);
    s.nPort = port;
    s.dwIP = ip + static_cast<uint32_t>(port); // distinct endpoints for distinct ports
    s.dwPing = PING_NO_ANSWER;
    s.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
    return s;
}

inline void PutServers(int game, const std::vector<SERVER_INFO>& records)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    for (const SERVER_INFO& s : records)
        servers.AppendLocked(s);
}

inline std::vector<SERVER_INFO> ServersOf(int game)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> guard(servers.lock);
    return servers.vServers;
}

inline std::string ListPath(int game)
{
    return UserDataPath(GameTable[game].ServerListFile);
}

// The file image of `s` with the given tag and version, passwords as they are.
inline std::string FileImage(SERVER_INFO s, const char* tag = "SERV",
                             uint32_t version = SERVER_FILE_VERSION)
{
    std::memcpy(s.szFileTag, tag, 4);
    s.dwFileVersion = version;
    uint8_t image[SERVER_INFO_FILE_SIZE];
    SerializeServerInfo(s, image);
    return std::string(reinterpret_cast<const char*>(image), sizeof(image));
}

// A fresh program state for one test: sandboxed folders, the file password
// store, the default game table and empty collections.
struct ServerListScene {
    ServerListScene()
    {
        sandbox.SetEnv("VALTORIN_PASSWORD_STORE", "file");
        InitGameTable();
        ClearAllServerLists();
        ForgetListedPasswords();
    }
    ~ServerListScene()
    {
        ClearAllServerLists();
        ForgetListedPasswords();
    }
    Sandbox sandbox;
};
