#pragma once
// The program's window: the band bar with the two toolbars, the filter tree
// and buddy list on the left, the server list with the player and rule lists
// on the right, the status line, the tray icon, and every command by number.
#include "ui/ControlIds.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

class BuddyListView;
class ClientArea;
class FilterTreeAdapter;
class EngineBatcher;
class PlayerListMenu;
class QAction;
class QComboBox;
class MapPreviewView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QTreeWidget;
class QTreeView;
class QTreeWidgetItem;
class ServerListCommands;
class ServerListModel;
class GuiJoinUi;
class TextTableModel;
class TrayControl;
class UpdateWindowParts;
class WindowCommands;
class WindowEngineSink;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and fills it (OnCreate, InitMainDialog). A tray start
    // keeps it hidden with the hidden-to-tray flag set.
    explicit MainWindow(bool trayStart);
    ~MainWindow() override;

    // What the engine's events do to the window (GUI thread).
    void ShowStatus(int icon, const QString& text);
    void ShowRefreshBusy();
    void ShowRefreshIdle(bool listed);
    void EnableRefreshCommands(bool enabled);
    void ShowServerCount(int game, int servers);
    // The header's arrow: up when the column's sort flag is set, down when clear.
    void SetSortArrow(int column, bool flag);
    void ShowServerDetails();
    void FillBuddyListView();
    // Buddies were found: their rows say where, and each gets its notice.
    void ShowBuddiesSeen(const std::vector<std::string>& nicknames);
    // Applies what the engine reported since the last call (rows, progress,
    // the scan line); the timer calls it, tests may too.
    void ApplyEngineBatch();

    // Every menu item, toolbar button, shortcut and tray item ends here.
    void OnCommand(WindowCommand command);
    // A logout or a stop: the ordered end of File, Exit, but nobody is there to
    // answer an open dialog, so every event loop ends, modal ones included.
    void EndSession();
    // The end was asked for: code after a dialog's exec() does nothing more.
    bool Exiting() const { return m_exiting; }
    // Everything is saved and the event loops were told to end; true before
    // the main loop ran means it must not start.
    bool Ended() const { return m_ended; }

    void SetTransparency(int percent);
    void SelectGame(int game);
    int AskForActiveGame();

    // A game was started: hide to the tray (minimised where there is none).
    void HideToTrayAfterJoin();
    void RepaintMapPreview();
    // The window changed records itself: every shown row is read again.
    void RedrawServerList();

    bool HiddenToTray() const;
    // The size, position, state, splitters and column widths, kept for the
    // next run; restored when the window is built if they still fit a screen.
    void SaveLayout() const;
    // Shows the window as it was left: maximised or at its restored place.
    void ShowAtStart();
    // The Country column's width for the short-names setting.
    void ApplyCountryColumnWidth();
    // A server-list column's width at start: the designed width stretched
    // for our font, and never narrower than its header text (or, for the
    // players bar, the text of a full server).
    int ServerColumnWidth(int column) const;
    // The window's first size: the designed 1000x700 stretched for `font`
    // like every other figure, within the screen's `available` size.
    static QSize DefaultSize(const QFont& font, QSize available);
    // Shares the server list's width at `windowSize` among its columns: the
    // others give way to their least so that the server name stays usable
    // and no horizontal scroll bar is needed.
    void FitServerColumns(QSize windowSize);
    // Back from the tray: the window is filled afresh and shown.
    void ShowAgain();
    ServerListModel* ServerModel() const { return m_serverModel; }
    QTreeWidget* BuddyList() const { return m_buddyList; }
    BuddyListView* BuddyView() const { return m_buddyView; }
    PlayerListMenu* PlayerMenu() const { return m_playerMenu; }
    ServerListCommands* ServerCommands() const { return m_serverCommands; }
    ClientArea* Client() const { return m_client; }
    QAction* Command(WindowCommand command) const;
    QTableView* ServerList() const { return m_serverList; }
    QTreeWidget* FilterTree() const { return m_filterTree; }
    QTreeView* PlayerList() const { return m_playerList; }
    QTreeView* RuleList() const { return m_ruleList; }
    TextTableModel* PlayerModel() const { return m_playerModel; }
    TextTableModel* RuleModel() const { return m_ruleModel; }
    QComboBox* SearchField() const { return m_searchField; }
    QProgressBar* Progress() const { return m_progress; }
    QLineEdit* StatusField() const { return m_statusField; }
    UpdateWindowParts* Updates() const { return m_updates; }
    MapPreviewView* MapPreview() const { return m_preview; }
    TrayControl* Tray() const { return m_tray; }
    QLabel* StatusIcon() const { return m_statusIcon; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The least a server-list column shows its content in: its header text,
    // and for some columns their widest content.
    int LeastServerColumnWidth(int column) const;
    void OnCreate(bool trayStart);
    void InitMainDialog();
    void CreateMenus();
    QWidget* CreateBandBar();
    void CreateLists();
    QAction* AddCommand(WindowCommand command, const QString& text, const QIcon& icon = QIcon());
    void ToggleView(WindowCommand command);
    void SyncViewMenu();
    void ShowViewChecks();
    void ExitApplication();
    void OnSearchTextChanged(const QString& text);
    void OnFilterTreeClicked();
    void ClearServerViews();
    void ClearSearchDropDown();
    void RestoreLayout();
    static bool AnyGameActive();

    ClientArea* m_client = nullptr;
    QTreeWidget* m_filterTree = nullptr;
    QTreeWidget* m_buddyList = nullptr;
    BuddyListView* m_buddyView = nullptr;
    PlayerListMenu* m_playerMenu = nullptr;
    QTableView* m_serverList = nullptr;
    ServerListModel* m_serverModel = nullptr;
    QTreeView* m_playerList = nullptr;
    QTreeView* m_ruleList = nullptr;
    TextTableModel* m_playerModel = nullptr;
    TextTableModel* m_ruleModel = nullptr;
    QLineEdit* m_statusField = nullptr;
    QLabel* m_statusIcon = nullptr;
    QProgressBar* m_progress = nullptr;
    MapPreviewView* m_preview = nullptr;
    QComboBox* m_searchField = nullptr;
    TrayControl* m_tray = nullptr;
    UpdateWindowParts* m_updates = nullptr;
    WindowCommands* m_commandHandlers = nullptr;
    std::map<WindowCommand, QAction*> m_commands;
    std::unique_ptr<EngineBatcher> m_batcher;
    std::unique_ptr<WindowEngineSink> m_engineSink;
    std::unique_ptr<FilterTreeAdapter> m_treeAdapter;
    ServerListCommands* m_serverCommands = nullptr;
    std::unique_ptr<GuiJoinUi> m_joinUi;

    bool m_exiting = false;
    bool m_endEveryLoop = false;
    bool m_ended = false;
    bool m_startMaximized = false;
};
