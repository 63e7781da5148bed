#include "protocol/EtqwList.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/HostPort.h"
#include "core/Paths.h"
#include "platform/UserFileRead.h"
#include "protocol/Records.h"

#include <sstream>
#include <string>

int32_t LoadEtqwServerList()
{
    // Some 80 bytes a server: room for 200,000 of them.
    constexpr size_t kMaxListBytes = 16 << 20;
    const std::string path = UserDataPath(ETQW_LIST_FILE);
    std::string bytes;
    UserFileRead read = ReadUserFile(path, kMaxListBytes, bytes);
    if (read.Refused())
        LogMessage(LOG_INTERNAL, "ET Quake Wars server list %s %s", path.c_str(), read.Problem().c_str());
    std::istringstream list(bytes);
    std::string token;
    while (list >> token) {
        // Nothing sound comes out of an overlong token, and cutting it would
        // invent an address.
        if (token.size() > ETQW_MAX_TOKEN)
            continue;
        int32_t port = 0;
        if (char* host = ParseHostPort(token.data(), &port))
            AddServer(GAME_ETQW, host, port, false);
    }

    int32_t size = static_cast<int32_t>(ServerRecordCount(GAME_ETQW));
    GameTable[GAME_ETQW].ServerCount = size;
    return size;
}
