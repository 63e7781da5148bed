#pragma once
// What the user does to servers directly: selecting a row (which queries the
// server at once), the server list's and the filter tree's context menus and
// their commands, Ctrl+C on the list, quick connect, and joining.
#include "core/ServerInfo.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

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
    // Waits for the queries still running (at most one socket time-out).
    ~ServerListCommands() override;

    // A new selection in the server list: query the server unless the row
    // shows the server refreshed last (a sort may put another server under
    // the same row number). The query runs off the GUI thread; the panes
    // empty at once and fill when the answer comes (a late answer for a
    // server no longer selected is dropped).
    void RefreshSelectedServer();
    // Forgets the server refreshed last (a fresh window, a restore).
    void ForgetLastSelectedRow() { m_lastSelected = {}; }
    // The collection index of the server refreshed last; -1 for none.
    int32_t LastSelectedServer() const { return m_lastSelected.nIndex; }
    // True while a selection query or a join's refresh is running.
    bool Busy() const { return m_running > 0; }

    void OnListCommand(ListCommand command);
    void OnTreeCommand(TreeCommand command);
    void CopySelectedAddress(); // Ctrl+C while the list has the focus
    void QuickConnect();
    // Joins the selected row of the server list, or of the buddy list. The
    // join's refresh runs off the GUI thread; the password prompt and the
    // start follow on it once the answer came.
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
    void OpenRemoteConsole();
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
    // Runs `work` on a thread of its own, then `then` on the GUI thread.
    void RunOffGuiThread(std::function<void()> work, std::function<void()> then);
    void JoinOffGuiThread(const SERVER_INFO& record, int game);

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    MainWindow& m_window;
    SelectedServer m_lastSelected;
    std::vector<Worker> m_workers;
    int m_running = 0;
    bool m_joining = false;
};
