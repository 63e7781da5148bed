/*
 * Turns clicks, keys and menu choices on the server list and the filter tree into queries, joins,
 * dialogs and tools. Work that waits for a server goes through RunOffGuiThread, which runs it on
 * its own thread and queues a second half back to the GUI thread. Methods work on a copy of the
 * selected record, taken under the collection's lock, and put changes back through a separate
 * update. The selected server is remembered by game and collection index rather than by row, since
 * a sort moves rows.
 */
#include "ui/ServerListCommands.h"

#include "browse/CurrentGame.h"
#include "browse/PlayerList.h"
#include "browse/ServerCells.h"
#include "browse/VisibleList.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/MessageBox.h"
#include "core/Text.h"
#include "launch/GameLaunch.h"
#include "launch/JoinServer.h"
#include "commands/NetworkTools.h"
#include "commands/QuickConnect.h"
#include "commands/WebSearch.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "rcon/RconStart.h"
#include "scan/RefreshFlags.h"
#include "scan/RefreshPipeline.h"
#include "storage/Settings.h"
#include "ui/AddServerDialog.h"
#include "ui/IconList.h"
#include "ui/MainWindow.h"
#include "ui/NetworkToolWindow.h"
#include "ui/OpenInBrowser.h"
#include "ui/PlayerLimitDialog.h"
#include "ui/MaskedPasswordDialog.h"
#include "ui/RconConsoleWindow.h"
#include "ui/ServerListModel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>

#include <mutex>

namespace {

// Texts read from the "IP" column and the search field are cut to these.
constexpr int kAddressTextMax = 38;
constexpr int kQuickConnectTextMax = 198;

// Called from a query's thread, so the size is read under the collection's lock. It may be out of
// date once the lock is released, which is good enough for the log line that uses it.
size_t VisibleCount(int game)
{
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    return servers.vVisible.size();
}

} // namespace

bool CopyTextToClipboard(const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return false;
    // Clearing first is what leaves the clipboard empty for an empty text, since setText is then
    // skipped.
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
    return true;
}

ServerListCommands::ServerListCommands(MainWindow& window) : QObject(&window), m_window(window)
{
    QTableView* list = window.ServerList();
    // The view itself receives the keys, while mouse presses go to its viewport, so the list needs
    // the filter on both.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    window.FilterTree()->viewport()->installEventFilter(this);
    // One user action can raise both clicked and activated. RefreshSelectedServer ignores the
    // second, because the server is still the one it remembered.
    connect(list, &QTableView::clicked, this, [this] { RefreshSelectedServer(); });
    connect(list, &QTableView::activated, this, [this] { RefreshSelectedServer(); });
    connect(list, &QTableView::doubleClicked, this, [this] { JoinSelectedServer(false); });
    // The widget context limits the shortcut to the list having the focus, so Ctrl+C in a text
    // field keeps its usual meaning.
    auto* copy = new QShortcut(QKeySequence::Copy, list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &ServerListCommands::CopySelectedAddress);
}

// Destroying a std::thread that is still joinable ends the program, so each one is joined first.
// Second halves still queued for this object are dropped by Qt along with it.
ServerListCommands::~ServerListCommands()
{
    for (Worker& worker : m_workers)
        worker.thread.join();
}

// Call this on the GUI thread only: the worker list has no lock. `work` runs on the new thread and
// must not touch widgets; `then` runs later from the GUI event loop, so it has to check again
// whatever may have changed in between.
void ServerListCommands::RunOffGuiThread(std::function<void()> work, std::function<void()> then)
{
    // Finished threads are collected here rather than detached: none may
    // outlive this object, whose GUI-thread half it posts to.
    std::erase_if(m_workers, [](Worker& worker) {
        if (!worker.done->load())
            return false;
        worker.thread.join();
        return true;
    });
    // Raised here and lowered in the queued half, both on the GUI thread, so a plain int is
    // enough. It drops before `then` runs, which lets `then` start further work with a correct
    // count.
    ++m_running;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, done, work = std::move(work), then = std::move(then)] {
        work();
        QMetaObject::invokeMethod(
            this,
            [this, then] {
                --m_running;
                then();
            },
            Qt::QueuedConnection);
        // Set as the thread's last step, so the join in the clean-up above has next to nothing
        // left to wait for.
        done->store(true);
    });
    m_workers.push_back({std::move(thread), std::move(done)});
}

int ServerListCommands::SelectedRow() const
{
    const QModelIndex current = m_window.ServerList()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Returns a snapshot: the stored record can change as soon as the lock is released, so changes
// belong in UpdateServerRecord, not in a copy written back whole.
SERVER_INFO ServerListCommands::RecordOfRow(int row) const
{
    // The model's row is the one the user sees; the visible list may already
    // be in a newer order the window has not taken yet.
    SERVER_INFO record{};
    const ServerListModel* model = m_window.ServerModel();
    const int32_t nIndex = model->IndexOfRow(row);
    const int game = model->Game();
    if (nIndex >= 0 && game >= 0) {
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> lock(servers.lock);
        servers.CopyOutLocked(nIndex, record);
    }
    // The lists stay with the collection, and nothing protects them for this copy once the lock is
    // gone.
    record.pPlayers = nullptr;
    record.pServerRules = nullptr;
    return record;
}

QString ServerListCommands::SelectedAddress() const
{
    const int row = SelectedRow();
    if (m_window.ServerModel()->IndexOfRow(row) < 0)
        return QString();
    const SERVER_INFO record = RecordOfRow(row);
    const SERVER_CELL cell = ServerCell(record, row, SERVER_COLUMN_ADDRESS, m_window.ServerModel()->Game());
    return QString::fromStdString(cell.text).left(kAddressTextMax);
}

ServerListCommands::SelectedServer ServerListCommands::ServerOfRow(int row) const
{
    const ServerListModel* model = m_window.ServerModel();
    const int32_t nIndex = model->IndexOfRow(row);
    if (nIndex < 0)
        return {};
    return {model->Game(), nIndex};
}

// Compares servers, not rows. If row 3 shows index 17 and is clicked twice, the second click finds
// the same game and index and stops; if a sort then puts index 42 in row 3, the pair differs and
// that server is queried.
void ServerListCommands::RefreshSelectedServer()
{
    const int mark = SelectedRow();
    const SelectedServer server = ServerOfRow(mark);
    if (server == m_lastSelected)
        return;
    // Stored before the check for an empty selection, so losing the selection also resets the
    // memory and choosing the same server again queries it anew.
    m_lastSelected = server;
    if (server.nIndex < 0)
        return;
    ClearPlayerAndRuleRows();
    const int game = CurrentGameOrFirst();
    SERVER_INFO record = RecordOfRow(mark);
    // RecordOfRow hands back an all-zero record when the row shows no server, and there is then no
    // address to query.
    if (record.dwIP == 0)
        return;
    const int timeoutMs = CurrentSocketTimeoutMs();
    // Taken here, in the order of the clicks: the threads may start in any order.
    const uint64_t ticket = NextDetailsTicket();
    // The player and rule lists follow through the engine events as they are
    // filled; a dead server must not hold the window for the socket time-out.
    RunOffGuiThread(
        [game, record, timeoutMs, ticket]() mutable {
            if (!RefreshServerDetails(game, &record, timeoutMs, ticket))
                return; // out of date before it began: nothing queried
            // The query worked on the copy held by this lambda. Its result has to reach the
            // collection before the second half redraws the list.
            WriteServerBack(game, record);
            LogMessage(LOG_OPERATION, "Num visible servers %d of %d\n", static_cast<int>(VisibleCount(game)),
                       static_cast<int>(ServerRecordCount(game)));
        },
        [this, server] {
            // For a server no longer selected only the redraw is skipped; its record has already
            // been written back.
            if (server != m_lastSelected)
                return;
            m_window.RedrawServerList();
            m_window.RepaintMapPreview();
        });
}

// The two halves share one record through the pointer: the refresh fills it on the worker thread,
// and FinishJoin reads it afterwards on the GUI thread. They never run at the same time, so it
// needs no lock.
void ServerListCommands::JoinOffGuiThread(const SERVER_INFO& record, int game)
{
    if (m_joining)
        return; // one join at a time, as when the window waited
    m_joining = true;
    auto joined = std::make_shared<SERVER_INFO>(record);
    const int timeoutMs = CurrentSocketTimeoutMs();
    RunOffGuiThread([joined, game, timeoutMs] { RefreshForJoin(*joined, GameTable[game], timeoutMs); },
                    [this, joined, game] {
                        // The guard covers the refresh alone and is lifted before FinishJoin runs,
                        // so a failed or abandoned join does not block the next one.
                        m_joining = false;
                        FinishJoin(*joined, GameTable[game]);
                    });
}

void ServerListCommands::JoinSelectedServer(bool buddyList)
{
    if (!buddyList) {
        const int row = SelectedRow();
        if (row < 0)
            return;
        JoinOffGuiThread(RecordOfRow(row), CurrentGameOrFirst());
        return;
    }
    QTreeWidgetItem* buddy = m_window.BuddyList()->currentItem();
    if (!buddy) {
        ShowMessageBox("Info", "Please select a server\nbefore trying to connect!");
        return;
    }
    // An empty third column marks a buddy who is on no server.
    if (buddy->text(2).left(126).isEmpty()) {
        ShowMessageBox("Info", "Selected buddy isn't playing\non any server!");
        return;
    }
    // Both values are needed, since a record key means something only within one game's
    // collection.
    const QVariant game = buddy->data(0, BUDDY_ROLE_GAME);
    const QVariant key = buddy->data(0, BUDDY_ROLE_SERVER_KEY);
    if (!game.isValid() || !key.isValid())
        return; // a row without its buddy record
    JoinBuddyServer(static_cast<int8_t>(game.toInt()), key.toInt());
}

// Text that gives no valid address sets the status line and then falls back to joining the
// selected row. Without a selection that join returns at once, and only the status text remains.
void ServerListCommands::QuickConnect()
{
    const std::string typed = m_window.SearchField()->currentText().left(kQuickConnectTextMax).toStdString();
    SERVER_INFO record;
    if (!QuickConnectRecord(typed, GameTable[CurrentGameOrFirst()].DefaultPort, record)) {
        SetStatus(STATUS_ICON_PROBLEM, "Invalid IP address!");
        JoinSelectedServer(false);
        return;
    }
    JoinOffGuiThread(record, CurrentGameOrFirst());
}

void ServerListCommands::CopySelectedAddress()
{
    if (SelectedRow() < 0) {
        SetStatus(STATUS_ICON_PROBLEM, "Please select a server before trying to copy to clipboard!");
        m_window.update();
        return;
    }
    const QString address = SelectedAddress();
    CopyTextToClipboard(address);
    SetStatus(STATUS_ICON_INFO, "IP address %s added to clipboard!", address.toUtf8().constData());
}

// Entries that need a server are added only when a row is selected, while "RCON", "Refresh" and
// the network tools are always present. Each action captures its command by value, so it stays
// valid after this method returns.
QMenu* ServerListCommands::BuildListMenu()
{
    auto* menu = new QMenu(&m_window);
    auto add = [this, menu](QMenu* into, ListCommand command, const QString& text) {
        QAction* action = into->addAction(text);
        action->setData(static_cast<int>(command));
        connect(action, &QAction::triggered, this, [this, command] { OnListCommand(command); });
        return action;
    };
    const int row = SelectedRow();
    if (row >= 0) {
        const SERVER_INFO record = RecordOfRow(row);
        QAction* connectAction = add(menu, IDM_LIST_CONNECT, "Connect");
        connectAction->setIcon(ToolbarIcon(ToolbarImage::QuickConnect)); // the same plug as quick connect
        menu->setDefaultAction(connectAction);
        add(menu, IDM_LIST_LAUNCH_GAME_ONLY, "Launch game only.");
        add(menu, IDM_LIST_TOGGLE_FAVORITE,
            record.bFavorite ? "Remove Server from favorites" : "Add Server to favorites");
        add(menu, IDM_LIST_SET_PRIVATE_PASS, "Set Private Pass");
        add(menu, IDM_LIST_COPY_IP, "Copy &IP to text.");
        add(menu, IDM_LIST_WEB_SEARCH,
            CurrentGameOrFirst() == GAME_ETQW ? "Search server at Splatterladder!" : "Search server at YAWn!");
    }
    // Read once while the menu is built: a refresh that starts or ends while it is open does not
    // change which entries are enabled.
    const bool refreshing = bRefreshRunning.load();
    add(menu, IDM_LIST_RCON, "RCON")->setEnabled(!refreshing);
    add(menu, IDM_LIST_REFRESH, "&Refresh")->setEnabled(!refreshing);
    QMenu* tools = menu->addMenu("Network tools");
    add(tools, IDM_LIST_PING, "Ping server");
    add(tools, IDM_LIST_TRACE_ROUTE, "Trace route server");
    return menu;
}

// The game's name is put into the first entry as the menu is built, so a menu has to be built anew
// for each showing rather than kept.
QMenu* ServerListCommands::BuildTreeMenu()
{
    auto* menu = new QMenu(&m_window);
    auto add = [this, menu](TreeCommand command, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setData(static_cast<int>(command));
        connect(action, &QAction::triggered, this, [this, command] { OnTreeCommand(command); });
    };
    add(IDM_TREE_FIND_SERVERS,
        QString("Find %1 internet servers.").arg(QString::fromUtf8(FieldText(GameTable[CurrentGameOrFirst()].GameName))));
    add(IDM_TREE_LAUNCH_GAME_ONLY, "Launch game only.");
    add(IDM_TREE_ADD_IP_TO_FAVORITES, "&Add IP to Favorites");
    add(IDM_TREE_MIN_PLAYERS, "&Modify minimum players a server must have.");
    add(IDM_TREE_MAX_PLAYERS, "&Modify maximum players a server must have.");
    return menu;
}

// popup returns at once, so the menu must live on the heap and delete itself when it closes.
// Screen y grows downwards: with the cursor at y 500 and a menu 200 high, its top goes to 300 and
// its bottom meets the cursor.
void ServerListCommands::ShowMenu(QMenu* menu)
{
    m_window.activateWindow();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint cursor = QCursor::pos();
    // Aligned with its bottom at the cursor.
    menu->popup(cursor - QPoint(0, menu->sizeHint().height()));
}

bool ServerListCommands::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* list = m_window.ServerList();
    if (watched == list) {
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The release is used because the list moves its current row on the press, so
            // SelectedRow already gives the new row here.
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                RefreshSelectedServer();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            LogMessage(LOG_MILESTONE, "Register CTRL+V hotkey.");
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress ||
        static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return false;
    if (watched == list->viewport()) {
        ShowMenu(BuildListMenu());
        return true; // the selection stays where it was
    }
    if (watched == m_window.FilterTree()->viewport()) {
        // Without a current item no menu appears, but the press is still consumed, so a right
        // click never changes the tree's selection.
        if (m_window.FilterTree()->currentItem())
            ShowMenu(BuildTreeMenu());
        return true;
    }
    return false;
}

void ServerListCommands::OnListCommand(ListCommand command)
{
    switch (command) {
    case IDM_LIST_CONNECT:
        JoinSelectedServer(false);
        break;
    case IDM_LIST_LAUNCH_GAME_ONLY:
        LaunchGame(GameTable[CurrentGameOrFirst()], {});
        break;
    case IDM_LIST_TOGGLE_FAVORITE:
        ToggleFavorite();
        break;
    case IDM_LIST_SET_PRIVATE_PASS:
        SetPrivatePassword();
        break;
    case IDM_LIST_RCON:
        OpenRemoteConsole();
        break;
    case IDM_LIST_COPY_IP:
        CopyAddressCommand();
        break;
    case IDM_LIST_PING:
        RunNetworkTool(false);
        break;
    case IDM_LIST_TRACE_ROUTE:
        RunNetworkTool(true);
        break;
    case IDM_LIST_WEB_SEARCH:
        OpenWebSearch();
        break;
    case IDM_LIST_REFRESH:
        StartGetServerList(REFRESH_FULL);
        break;
    default:
        break;
    }
}

// Kept apart from OnListCommand because the two menus reuse numbers: 32798 toggles a favorite in
// the list's menu but adds an address in the tree's. Merging the switches would mix those up.
void ServerListCommands::OnTreeCommand(TreeCommand command)
{
    switch (command) {
    case IDM_TREE_FIND_SERVERS:
        StartGetServerList(REFRESH_FULL);
        break;
    case IDM_TREE_LAUNCH_GAME_ONLY:
        LaunchGame(GameTable[CurrentGameOrFirst()], {});
        break;
    case IDM_TREE_ADD_IP_TO_FAVORITES:
        AddIpToFavorites();
        break;
    case IDM_TREE_MIN_PLAYERS:
        OpenPlayerLimitDialog(&m_window, PLAYER_LIMIT_MINIMUM);
        break;
    case IDM_TREE_MAX_PLAYERS:
        OpenPlayerLimitDialog(&m_window, PLAYER_LIMIT_MAXIMUM);
        break;
    default:
        break;
    }
}

// The flag is flipped on the stored record inside the update rather than on a copy, so nothing
// else in the record is overwritten. Zero becomes 1 and any other value becomes 0.
void ServerListCommands::ToggleFavorite()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const ServerListModel* model = m_window.ServerModel();
    UpdateServerRecord(model->Game(), model->IndexOfRow(row),
                       [](SERVER_INFO& record) { record.bFavorite = record.bFavorite == 0 ? 1 : 0; });
    m_window.RedrawServerList();
}

void ServerListCommands::SetPrivatePassword()
{
    const int row = SelectedRow();
    if (row < 0) {
        ShowMessageBox("Info!", "Please select a server before setting a private password!", MsgButtons::Ok,
                       MsgIcon::Information);
        return;
    }
    SERVER_INFO record = RecordOfRow(row);
    MaskedPasswordDialog dialog(MaskedPasswordDialog::Private(), record, &m_window);
    // exec runs its own event loop, so scans can finish and the program can even begin to exit
    // before it returns. Hence the private copy above and the check for exiting below.
    dialog.exec();
    if (m_window.Exiting())
        return; // the lists are saved and emptied: the row is gone
    // Only the password goes back: a scan may have renewed the rest meanwhile.
    UpdateServerRecord(CurrentGameOrFirst(), record.nIndex, [&record](SERVER_INFO& stored) {
        std::memcpy(stored.szPrivatePassword, record.szPrivatePassword, sizeof(stored.szPrivatePassword));
    });
}

namespace {

// The password dialog owned by the main window; the console on its own.
class WindowRconStart : public RconStartUi {
public:
    explicit WindowRconStart(QWidget* owner) : m_owner(owner) {}
    // Waits in a modal dialog for the answer and returns true only for OK; cancelling or closing
    // it counts as a refusal.
    bool AskPassword(SERVER_INFO& server) override
    {
        MaskedPasswordDialog dialog(MaskedPasswordDialog::Rcon(server), server, m_owner);
        return dialog.exec() == QDialog::Accepted;
    }
    // The pointer is not kept because the console deletes itself on closing. It has no owner, so
    // it is a window independent of the main one.
    void OpenConsole(const SERVER_INFO& server) override { (new RconConsoleWindow(server))->show(); }

private:
    QWidget* m_owner;
};

} // namespace

void ServerListCommands::OpenRemoteConsole()
{
    const int row = SelectedRow();
    if (row < 0) {
        ShowMessageBox("Info!", "Please select a server before connecting to Remote Console!", MsgButtons::Ok,
                       MsgIcon::Information);
        return;
    }
    SERVER_INFO record = RecordOfRow(row);
    WindowRconStart ui(&m_window);
    // `record` is a local copy, so a password typed during this call would be forgotten without
    // the write-back that follows.
    RconStart(record, ui);
    // Only the password goes back: a scan may have renewed the rest meanwhile.
    UpdateServerRecord(CurrentGameOrFirst(), record.nIndex, [&record](SERVER_INFO& stored) {
        std::memcpy(stored.szRconPassword, record.szRconPassword, sizeof(stored.szRconPassword));
    });
}

// The menu's way of copying: a missing selection brings up a message box, where
// CopySelectedAddress uses the status line, and success is not announced.
void ServerListCommands::CopyAddressCommand()
{
    if (SelectedRow() < 0) {
        ShowMessageBox("", "Please select a server\nbefore trying to copy it to clipboard!");
        return;
    }
    CopyTextToClipboard(SelectedAddress());
}

// SelectedAddress gives an empty text without a row, so NetworkToolCommand judges that case too.
// The window opens only after it has accepted the address and filled `argv`.
void ServerListCommands::RunNetworkTool(bool traceRoute)
{
    std::vector<std::string> argv;
    const QString address = SelectedAddress();
    if (!NetworkToolCommand(traceRoute ? NetworkTool::TraceRoute : NetworkTool::Ping, address.toStdString(), argv)) {
        SetStatus(STATUS_ICON_PROBLEM, "Not a host name: %s", address.toUtf8().constData());
        return;
    }
    (new NetworkToolWindow(argv, &m_window))->show();
}

void ServerListCommands::OpenWebSearch()
{
    if (SelectedRow() < 0)
        return;
    const WebSearchHosts hosts{AppSettings.SplatterladderHost, AppSettings.YawnHost};
    const std::string address = WebSearchAddress(CurrentGameOrFirst(), SelectedAddress().toStdString(), hosts);
    // Strict parsing makes a malformed address an invalid QUrl instead of letting Qt repair it
    // into something else.
    OpenInBrowser(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

void ServerListCommands::AddIpToFavorites()
{
    AddServerDialog dialog(&m_window);
    dialog.exec();
    if (m_window.Exiting())
        return; // no rebuild of lists the end has emptied
    if (dialog.Added())
        SetStatus(STATUS_ICON_INFO, "Added server to Favorites!");
    // Runs whether or not a server was added; only the status text depends on the dialog's result.
    InitilizeRedrawServerListThread();
}
