#pragma once
// What the user does to servers directly: selecting a row (which queries the
// server at once), the server list's and the filter tree's context menus and
// their commands, Ctrl+C on the list, quick connect, and joining.
#include "core/ServerInfo.h"

#include <QObject>
#include <QString>

class MainWindow;
class QMenu;

// Commands of the server list's context menu (sent to the list).
enum ListCommand : int {
    IDM_LIST_CONNECT = 32779,
    IDM_LIST_LAUNCH_GAME_ONLY = 32896,
    IDM_LIST_TOGGLE_FAVORITE = 32798,
    IDM_LIST_SET_PRIVATE_PASS = 32784,
    IDM_LIST_COPY_IP = 32799,
    IDM_LIST_WEB_SEARCH = 32880,
    IDM_LIST_RCON = 32809,
    IDM_LIST_REFRESH = 32888,
    IDM_LIST_PING = 32774,
    IDM_LIST_TRACE_ROUTE = 32879,
};

// Commands of the filter tree's context menu (sent to the tree).
enum TreeCommand : int {
    IDM_TREE_FIND_SERVERS = 32892,
    IDM_TREE_LAUNCH_GAME_ONLY = 32896,
    IDM_TREE_ADD_IP_TO_FAVORITES = 32798,
    IDM_TREE_MIN_PLAYERS = 32800,
    IDM_TREE_MAX_PLAYERS = 32801,
};

// Item data roles of the buddy list's rows: the game and the record key of
// the server the buddy was last seen on.
inline constexpr int BUDDY_ROLE_GAME = 0x0100 + 10;       // Qt::UserRole + 10
inline constexpr int BUDDY_ROLE_SERVER_KEY = 0x0100 + 11; // Qt::UserRole + 11

// Puts `text` on the clipboard (an empty text leaves it empty). True on success.
bool CopyTextToClipboard(const QString& text);

class ServerListCommands : public QObject {
    Q_OBJECT
public:
    explicit ServerListCommands(MainWindow& window);

    // A new selection in the server list: query the server unless the row
    // shows the server refreshed last (a sort may put another server under
    // the same row number).
    void RefreshSelectedServer();
    // Forgets the server refreshed last (a fresh window, a restore).
    void ForgetLastSelectedRow() { m_lastSelected = {}; }
    // The collection index of the server refreshed last; -1 for none.
    int32_t LastSelectedServer() const { return m_lastSelected.nIndex; }
    bool Busy() const { return m_busy; }

    void OnListCommand(ListCommand command);
    void OnTreeCommand(TreeCommand command);
    void CopySelectedAddress(); // Ctrl+C while the list has the focus
    void QuickConnect();
    // Joins the selected row of the server list, or of the buddy list.
    void JoinSelectedServer(bool buddyList);

    // The context menus as they would be shown now (the caller owns them).
    QMenu* BuildListMenu();
    QMenu* BuildTreeMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int SelectedRow() const;
    // The record shown in `row`, with list heads that are not ours cleared;
    // all zero when the row shows none.
    SERVER_INFO RecordOfRow(int row) const;
    QString SelectedAddress() const; // the row's "IP" text, empty without a row
    void ShowMenu(QMenu* menu);
    void ToggleFavorite();
    void SetPrivatePassword();
    void CopyAddressCommand();
    void RunNetworkTool(bool traceRoute);
    void OpenWebSearch();
    void AddIpToFavorites();

    // Which server the detail panes were last filled for.
    struct SelectedServer {
        int game = -1;
        int32_t nIndex = -1;
        bool operator==(const SelectedServer&) const = default;
    };
    SelectedServer ServerOfRow(int row) const;

    MainWindow& m_window;
    SelectedServer m_lastSelected;
    bool m_busy = false;
};
