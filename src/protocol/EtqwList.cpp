#include "protocol/EtqwList.h"

#include "core/GameTable.h"
#include "core/HostPort.h"
#include "core/Paths.h"
#include "protocol/Records.h"

#include <fstream>
#include <string>

int32_t LoadEtqwServerList()
{
    std::ifstream list(UserDataPath(ETQW_LIST_FILE));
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
