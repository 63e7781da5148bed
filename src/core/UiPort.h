#pragma once
// Everything the engine wants shown goes through this interface. The GUI
// implements it with queued calls onto its own thread; tests implement it
// with a recorder. While no port is attached the calls do nothing.
#include <string>

class UiPort {
public:
    virtual ~UiPort() = default;

    // The one-line status field and the icon drawn beside it (6 problem, 8 information).
    virtual void SetStatusText(int /*icon*/, const std::string& /*text*/) {}

    // Appends one row for record `nIndex` of game `game` to the server list view.
    virtual void AddServerRow(int /*game*/, int /*nIndex*/, int /*imageIndex*/) {}

    // Empties the player, rule and server list views and forgets the selected server.
    virtual void ClearServerViews() {}

    // Sets the text of a game's node in the filter tree.
    virtual void SetGameNodeText(int /*game*/, const std::string& /*text*/) {}
};

// Attaches the port (null detaches). The caller keeps ownership and must
// detach before destroying it.
void AttachUiPort(UiPort* port);
UiPort* CurrentUiPort();
