#pragma once
// Opening a remote console on a server: ask for its password, then open the
// console unless one is open already. One console at a time: a second
// request only stores the password it was given in its own server's record,
// and the open console keeps its server and password.
#include "core/ServerInfo.h"

// The window side of opening a console.
class RconStartUi {
public:
    virtual ~RconStartUi() = default;
    // The password dialog on `server` (OK stores the password typed into
    // server.szRconPassword). True for OK.
    virtual bool AskPassword(SERVER_INFO& server) = 0;
    // Opens the console on `server` (a copy the console keeps).
    virtual void OpenConsole(const SERVER_INFO& server) = 0;
};

// Marks the one console as open; false when one is open already.
bool ClaimRconConsole();
// The console closed; the next request may open one.
void ReleaseRconConsole();
bool RconConsoleOpen();

// The password dialog, then the console when the user chose OK and no
// console is open. `server` keeps the password typed, for the caller to write
// back. True when a console was opened.
bool RconStart(SERVER_INFO& server, RconStartUi& ui);
