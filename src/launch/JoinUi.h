#pragma once
// What a join needs from the windows: the private-password dialog and hiding
// the main window to the tray. The GUI implements it; tests record it. While
// nothing is attached both do nothing.
#include "core/ServerInfo.h"

class JoinUi {
public:
    virtual ~JoinUi() = default;

    // Modal "Server Private Password" dialog: starts with the record's
    // szPrivatePassword; OK stores up to 38 characters into it and returns
    // true, Cancel leaves it and returns false (the join is called off).
    virtual bool AskPrivatePassword(SERVER_INFO& /*record*/) { return true; }

    // The game has started: the main window hides to the tray (clearing the
    // current server and saving lists and settings first).
    virtual void HideToTray() {}
};

// Attaches the UI (null detaches). The caller keeps ownership and must detach
// before destroying it.
void AttachJoinUi(JoinUi* ui);
JoinUi* CurrentJoinUi();
