/*
 * Gives each browse test the same starting state and puts the global state back afterwards. SetUp
 * saves the globals before resetting them, and TearDown restores them from those copies, so a
 * newly touched global needs a line in both. The static helpers build records, add them to a
 * collection and read or replace its visible list. Visible and SetVisible take the collection's
 * lock themselves, so a test must not call them while holding it.
 */
#include "BrowseTestKit.h"

#include "browse/ServerFilter.h"
#include "browse/VisibleList.h"
#include "core/Text.h"
#include "protocol/Records.h"

#include <cstring>
#include <mutex>

void BrowseTest::SetUp()
{
    // The saves have to come before SetDefaultSettings, which overwrites the settings and changes
    // the games.
    std::memcpy(m_savedGames, GameTable, sizeof(GameTable));
    m_savedSettings = AppSettings;
    m_savedCurrent = g_currentGame.load();
    std::memcpy(m_savedSortFlags, ServerListSortAscending, sizeof(ServerListSortAscending));
    m_savedLastSortColumn = LastSortColumn;
    SetDefaultSettings(); // also gives every game its collection
    // The sort state as at start: every flag clear, sorted by Players.
    std::memset(ServerListSortAscending, 0, sizeof(ServerListSortAscending));
    LastSortColumn = 7;
    for (GAME_INFO& game : GameTable)
        ClearFilters(game);
    ClearAllServerLists();
    SetCountrySelection({});
    g_redrawRunning.store(false);
}

void BrowseTest::TearDown()
{
    // A rebuild thread left running would touch the collections after the test.
    EXPECT_FALSE(g_redrawRunning.load());
    // The expectation above does not stop the function, so the flag is cleared here to keep one
    // failing test from affecting the next.
    g_redrawRunning.store(false);
    ClearAllServerLists();
    SetCountrySelection({});
    g_currentGame = m_savedCurrent;
    AppSettings = m_savedSettings;
    std::memcpy(ServerListSortAscending, m_savedSortFlags, sizeof(ServerListSortAscending));
    LastSortColumn = m_savedLastSortColumn;
    std::memcpy(GameTable, m_savedGames, sizeof(GameTable));
}

SERVER_INFO BrowseTest::ShownRecord(int game)
{
    SERVER_INFO r;
    std::memset(&r, 0, sizeof(r));
    r.cGameIndex = static_cast<int8_t>(game);
    r.nPort = 27960;
    r.dwPing = 60;
    // 4 of 16 players is neither empty nor full, so the record gets past both the hide-empty and
    // the hide-full filter.
    r.nPlayers = 4;
    r.nMaxPlayers = 16;
    r.bPure = 1;
    r.bPunkBuster = 1;
    r.bRanked = 1;
    r.wGameType = 0x0004;
    r.wModFlag = 0x02;
    CopyText(r.szCountryCode, "SE");
    return r;
}

void BrowseTest::ClearFilters(GAME_INFO& game)
{
    game.ViewFlags = VIEW_ALL;
    game.FilterHideFull = 0;
    game.FilterNoPrivate = 0;
    game.FilterOnlyPrivate = 0;
    game.FilterHideEmpty = 0;
    game.FilterPunkbuster = 0;
    game.FilterHideOffline = 0;
    game.FilterRanked = 0;
    game.FilterPure = 0;
    game.FilterHideBots = 0;
    game.FilterGameType = 0;
    game.FilterMod = 0;
}

int32_t BrowseTest::Add(int game, SERVER_INFO record, uint32_t tag)
{
    // Tag 5 gives 0x0A000005. Different tags therefore give different addresses, which keeps
    // records of one game from merging.
    record.dwIP = 0x0A000000u + tag;
    bool added = false;
    const int32_t index = MergeServerRecord(game, record, added);
    // Fails the test when the record was merged into an existing one, since its index would then
    // belong to an earlier record.
    EXPECT_TRUE(added) << "tag " << tag;
    return index;
}

std::vector<SERVER_REF> BrowseTest::Visible(int game)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    // The copy is made before the lock is released, so the caller can examine it freely.
    return servers.vVisible;
}

std::vector<int32_t> BrowseTest::Indexes(const std::vector<SERVER_REF>& refs)
{
    std::vector<int32_t> indexes;
    for (const SERVER_REF& ref : refs)
        indexes.push_back(ref.nIndex);
    return indexes;
}

// The indexes are not checked against the collection, so a test may list records that do not
// exist.
void BrowseTest::SetVisible(int game, const std::vector<int32_t>& indexes)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    servers.vVisible.clear();
    for (int32_t index : indexes)
        servers.vVisible.push_back({index, static_cast<int8_t>(game)});
}
