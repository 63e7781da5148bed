#pragma once
// Everything the engine wants shown goes through this interface. The GUI
// implements it with queued calls onto its own thread; tests implement it
// with a recorder. While no port is attached the calls do nothing.
#include <string>

// Toolbar commands the engine enables, disables or re-pictures.
inline constexpr int CMD_REFRESH = 32888;          // Refresh / stop while scanning
inline constexpr int CMD_REFRESH_FILTERED = 32894; // "Resfresh filtered list only."
inline constexpr int IMAGE_REFRESH = 0;            // the Refresh button's pictures
inline constexpr int IMAGE_STOP = 5;
// The server list's Mod column, fitted to its contents after a refresh.
inline constexpr int COLUMN_MOD = 6;

class UiPort {
public:
    virtual ~UiPort() = default;

    // The one-line status field and the icon drawn beside it (6 problem, 8 information).
    virtual void SetStatusText(int /*icon*/, const std::string& /*text*/) {}

    // Appends one row for record `nIndex` of game `game` to the server list view.
    virtual void AddServerRow(int /*game*/, int /*nIndex*/, int /*imageIndex*/) {}

    // A query finished with record `nIndex` of the current game: its row shows it.
    virtual void RedrawServerRow(int /*nIndex*/) {}

    // Empties the player, rule and server list views and forgets the selected server.
    virtual void ClearServerViews() {}

    // Sets the text of a game's node in the filter tree.
    virtual void SetGameNodeText(int /*game*/, const std::string& /*text*/) {}

    // The scan's own line (control 1054): the text only, the status icon stays.
    virtual void SetScanText(const std::string& /*text*/) {}

    // Toolbar buttons by command number.
    virtual void EnableToolbarButton(int /*command*/, bool /*enabled*/) {}
    virtual void SetToolbarButtonImage(int /*command*/, int /*image*/) {}

    // The progress bar: range 0..maximum with step 1 and position 0, one step, a position.
    virtual void SetProgressRange(int /*maximum*/) {}
    virtual void StepProgress() {}
    virtual void SetProgressPosition(int /*position*/) {}

    // The server list view's row count (it is a virtual list over vVisible).
    virtual void SetServerListItemCount(int /*count*/) {}
    // Sizes one column of the server list view to its contents.
    virtual void FitServerListColumn(int /*column*/) {}
    // Refills the buddy list view from the buddy list.
    virtual void FillBuddyListView() {}

    // Marks `column` of the server list's header with the up arrow when
    // `ascending` (the column's ServerListSortAscending flag) is set, the down
    // arrow otherwise, and removes the arrows from every other column.
    virtual void SetSortArrow(int /*column*/, bool /*ascending*/) {}
    // Closes the search field's drop-down list and empties it.
    virtual void ClearSearchDropDown() {}
    // The player rows (PlayerRows()) or the rule rows (RuleRows()) changed;
    // the views read them again.
    virtual void PlayerRowsChanged() {}
    virtual void RuleRowsChanged() {}
};

// Attaches the port (null detaches). The caller keeps ownership and must
// detach before destroying it.
void AttachUiPort(UiPort* port);
UiPort* CurrentUiPort();
