#include "browse/CurrentGame.h"

#include "core/GameTable.h"
#include "core/ServerCollection.h"
#include "core/SettingsLock.h"
#include "storage/Settings.h"

#include <mutex>
#include <shared_mutex>

namespace {

bool IsGame(int game)
{
    return game >= 0 && game < MAX_GAMES;
}

void EmptyVisibleList(int game)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> rows(servers.rowLock);
    std::lock_guard<std::mutex> lock(servers.lock);
    servers.vVisible.clear();
}

} // namespace

bool SwitchCurrentGame(int game)
{
    if (!IsGame(game))
        return false;
    const GameIndex previous = g_currentGame.load();
    g_currentGame = static_cast<GameIndex>(game);
    {
        std::unique_lock lock(SettingsLock());
        AppSettings.LastGameView = game;
    }
    // Only a change of game empties the old list: re-selecting the current
    // game (the tree's click ending does) must not blank a list nothing rebuilds.
    if (IsGame(previous) && previous != game)
        EmptyVisibleList(previous);
    return true;
}

int CurrentGameOrFirst()
{
    const int game = g_currentGame;
    return game >= 0 && game < MAX_GAMES ? game : 0;
}
