#include "launch/JoinServer.h"

#include "core/EventLog.h"
#include "core/Text.h"
#include "launch/ChatNotice.h"
#include "launch/GameLaunch.h"
#include "launch/JoinUi.h"
#include "platform/Spawn.h"
#include "platform/X11Windows.h"
#include "protocol/PlayerRuleLists.h"
#include "protocol/Records.h"
#include "core/ServerCollection.h"
#include "protocol/ServerDetails.h"
#include "storage/Settings.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The details are refreshed in the collection the record lives in; a typed
// record, which lives in none, as the game that joins it.
int DetailsGameFor(const SERVER_INFO& record, const GAME_INFO& game)
{
    if (record.cGameIndex >= 0 && record.cGameIndex < MAX_GAMES)
        return record.cGameIndex;
    return game.gametype;
}

// Keeps the entered password and the join count with the stored record.
void StoreBack(SERVER_INFO record)
{
    const int game = record.cGameIndex;
    if (game < 0 || game >= MAX_GAMES) {
        LogMessage(LOG_INTERNAL, "Join of a record without a game (index %d)", record.nIndex);
        return;
    }
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    // Our copy owns no player or rule list; the stored record keeps its own.
    SERVER_INFO stored;
    if (!servers.CopyOutLocked(record.nIndex, stored)) {
        LogMessage(LOG_INTERNAL, "Vector request out of scope at %s %d", __FILE_NAME__, __LINE__);
        return;
    }
    record.pPlayers = stored.pPlayers;
    record.pServerRules = stored.pServerRules;
    servers.WriteBackLocked(record);
}

// The companion program (a voice-chat client) starts once: not while its
// window is open. A failure to start it is not reported.
void StartCompanionProgram()
{
    const APP_SETTINGS& s = AppSettings;
    const std::string path(FieldText(s.OptionalExePath));
    if (path.empty() || !s.OptionalExeEnable)
        return;
    if (TopLevelWindowExists(std::string(FieldText(s.OptionalExeWindowName))))
        return;
    std::vector<std::string> argv = ProgramCommand(path);
    for (std::string& word : SplitCommandWords(FieldText(s.OptionalExeCmd)))
        argv.push_back(std::move(word));
    // Give it a moment to come up before the game takes the screen.
    if (SpawnDetached(argv))
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void NotifyChatClient(const SERVER_INFO& record, const GAME_INFO& game)
{
    if (!MIRC_Connect())
        return;
    const std::string name(FieldText(record.szServerName));
    const std::string protocol(FieldText(game.ProtcolName));
    const std::string address(FieldText(record.szAddress));
    char notice[512];
    std::snprintf(notice, sizeof(notice), "/ame joing server %s (%s IP %s:%d %s)", name.c_str(),
                  protocol.c_str(), address.c_str(), record.nPort,
                  record.bNeedPass ? "Private" : "");
    MIRC_Send(notice);
    MIRC_Disconnect();
}

} // namespace

void RefreshForJoin(SERVER_INFO& record, const GAME_INFO& game, int timeoutMs)
{
    // The lists in a copy still belong to the stored record; the query would free them.
    record.pPlayers = nullptr;
    record.pServerRules = nullptr;
    RefreshServerDetails(DetailsGameFor(record, game), &record, timeoutMs);
    FreePlayerList(record.pPlayers);
    FreeRuleList(record.pServerRules);
    record.pPlayers = nullptr;
    record.pServerRules = nullptr;
}

void JoinServer(SERVER_INFO record, const GAME_INFO& game)
{
    RefreshForJoin(record, game, CurrentSocketTimeoutMs());
    FinishJoin(record, game);
}

void FinishJoin(SERVER_INFO record, const GAME_INFO& game)
{
    JoinUi* ui = CurrentJoinUi();
    if (record.bNeedPass == 1 && ui && !ui->AskPrivatePassword(record)) {
        LogMessage(LOG_OPERATION, "Join cancelled at the password prompt.");
        return;
    }

    StartCompanionProgram();

    // Only a game that started counts as played; the typed password is kept either way.
    const bool started = LaunchGame(game, BuildJoinArguments(record, game));
    if (started)
        ++record.cJoinCount; // a byte: wraps at 256
    if (record.nIndex != SERVER_INDEX_NONE)
        StoreBack(record);
    if (!started)
        return;

    if ((ui = CurrentJoinUi()))
        ui->HideToTray();

    if (AppSettings.mIRCEnable)
        NotifyChatClient(record, game);
}

bool JoinBuddyServer(int8_t gameIndex, int32_t serverKey)
{
    SERVER_INFO record;
    if (!CopyServerOut(gameIndex, serverKey, record))
        return false;
    int game = record.cGameIndex;
    if (game < 0 || game >= MAX_GAMES)
        game = gameIndex;
    JoinServer(record, GameTable[game]);
    return true;
}
