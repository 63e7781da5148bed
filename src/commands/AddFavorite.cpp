/*
 * Adds a typed address to the current game's list, and can query an added record through a local
 * copy that is written back afterwards.
 */
#include "commands/AddFavorite.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/HostPort.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "storage/Settings.h"

int32_t AddFavoriteAddress(const std::string& text, size_t maxLength)
{
    const int game = g_currentGame;
    if (game < 0 || game >= MAX_GAMES)
        return -1;
    // `host` is still used in the status line, so the buffer given to the parser has to live until
    // then.
    std::string typed = text.substr(0, maxLength);
    int32_t port = 0;
    const char* host = ParseHostPort(typed.data(), &port);
    // A port still 0 after the parse gives way to the game's default.
    if (port == 0)
        port = GameTable[game].DefaultPort;
    const int32_t index = host ? AddServer(game, host, port, true) : -1;
    if (index < 0) {
        SetStatus(6, "Invalid IP address!");
        return -1;
    }
    SetStatus(8, "Added IP %s:%d into %s favorite serverlist.", host, port, GameTable[game].GameName);
    return index;
}

void RefreshAddedServer(int32_t nIndex)
{
    const int game = g_currentGame;
    SERVER_INFO record;
    if (game < 0 || game >= MAX_GAMES || !CopyServerOut(game, nIndex, record) || record.dwIP == 0)
        return;
    record.pPlayers = nullptr;
    record.pServerRules = nullptr;
    RefreshServerDetails(game, &record, CurrentSocketTimeoutMs());
    WriteServerBack(game, record);
}
