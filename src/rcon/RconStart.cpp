#include "rcon/RconStart.h"

#include <atomic>

namespace {

// Set by the window thread while a console window exists.
std::atomic<bool> consoleOpen{false};

} // namespace

bool ClaimRconConsole()
{
    return !consoleOpen.exchange(true);
}

void ReleaseRconConsole()
{
    consoleOpen = false;
}

bool RconConsoleOpen()
{
    return consoleOpen.load();
}

bool RconStart(SERVER_INFO& server, RconStartUi& ui)
{
    if (!ui.AskPassword(server))
        return false;
    if (!ClaimRconConsole())
        return false;
    ui.OpenConsole(server);
    return true;
}
