/*
 * Isolates each scan test from the engine's global state. SetUp copies the game table and settings
 * before replacing them with defaults, and TearDown puts the copies back once the receivers are
 * detached and the lists are empty. The two readers hand out copies, so their results outlive that
 * clearing.
 */
#include "ScanTestKit.h"

#include "browse/ServerFilter.h"
#include "browse/VisibleList.h"
#include "core/EventLog.h"
#include "core/Paths.h"
#include "platform/Folders.h"
#include "protocol/QueryReceivers.h"
#include "protocol/Records.h"
#include "core/ServerCollection.h"
#include "scan/RefreshFlags.h"

#include <cstring>
#include <mutex>

void ScanTest::SetUp()
{
    std::memcpy(m_savedGames, GameTable, sizeof(GameTable));
    m_savedSettings = AppSettings;
    CreateFolderWithParents(m_sandbox.UserDir()); // for Log.htm
    SetDefaultSettings();
    AppSettings.ScanPause = 0;
    AppSettings.SocketTimeoutSeconds = 0;
    AppSettings.SocketTimeoutUseconds = 300;
    ClearAllServerLists();
    SetCountrySelection({});
    ConnectVisibleList();
}

void ScanTest::TearDown()
{
    Q3_SetReceivers(nullptr, nullptr, nullptr);
    Q4_SetReceivers(nullptr, nullptr, nullptr);
    ClearAllServerLists();
    AppSettings = m_savedSettings;
    std::memcpy(GameTable, m_savedGames, sizeof(GameTable));
    // The flags are checked last: one still raised means a refresh or a stop outlived its test.
    EXPECT_FALSE(bRefreshRunning.load());
    EXPECT_FALSE(bStopScan.load());
}

std::string ScanTest::LogText() const
{
    return ReadWholeFile(std::string(g_szUserDataFolder) + "Log.htm");
}

std::vector<SERVER_INFO> ScanTest::Records(int game)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    return servers.vServers;
}
