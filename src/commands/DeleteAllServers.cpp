/*
 * Asks the user, checks for a running refresh, then clears the collections in memory before
 * deleting the list files and zeroing the counts, raising events for the interface along the way.
 */
#include "commands/DeleteAllServers.h"

#include "core/GameTable.h"
#include "core/MessageBox.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "core/EngineEvents.h"
#include "protocol/Records.h"
#include "scan/RefreshFlags.h"
#include "storage/ServerListFile.h"

#include <cstdio>
#include <string>
#include <unistd.h>

bool DeleteAllServers()
{
    if (ShowMessageBox("Warning!", "Are you sure you want to delete all servers including favorites?",
                       MsgButtons::OkCancel, MsgIcon::Warning) != MsgAnswer::Ok)
        return false;
    // Tested after the answer, so a refresh that is running by the time the user confirms still
    // stops the deletion.
    if (bRefreshRunning.load()) {
        ShowMessageBox("Warning!", "You can't delete while scanning/updating servers!",
                       MsgButtons::OkCancel, MsgIcon::Warning);
        return false;
    }

    ClearAllServerLists();
    const int current = g_currentGame;
    ReportEngineEvent([&](EngineEvents& events) { events.VisibleListChanged(current, 0); });
    // Records that come back from a master arrive without passwords; that must
    // not read as the user clearing them, since the stored passwords are kept.
    ForgetListedPasswords();

    for (int game = 0; game < MAX_GAMES; ++game) {
        // The result of the unlink is not looked at, so a game without a list file passes like the
        // others.
        GAME_INFO& info = GameTable[game];
        ::unlink(UserDataPath(std::string(FieldText(info.ServerListFile))).c_str());
        // The count is zeroed for every game, but only active ones raise the event.
        info.ServerCount = 0;
        if (info.Active)
            ReportEngineEvent([&](EngineEvents& events) { events.ServerCountChanged(game, 0); });
    }

    ShowMessageBox("Info", "Master serverlist deleted!", MsgButtons::Ok, MsgIcon::None);
    return true;
}
