#pragma once
// The program's window: the band bar with the two toolbars, the filter tree
// and buddy list on the left, the server list with the player and rule lists
// on the right, the status line, the tray icon, and every command by number.
#include <QMainWindow>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>
#include <memory>

class ClientArea;
class FilterTreeAdapter;
class GuiUiPort;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSystemTrayIcon;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class ServerListCommands;
class ServerListModel;
class GuiJoinUi;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and fills it (OnCreate, InitMainDialog). A tray start
    // keeps it hidden with the hidden-to-tray flag set.
    explicit MainWindow(bool trayStart);
    ~MainWindow() override;

    // Targets of the engine's UiPort (GUI thread unless said otherwise).
    void ShowStatus(int icon, const QString& text);
    void MarkRowAdded();                // any thread
    void MarkRowChanged(int32_t nIndex); // any thread: record nIndex of the current game
    void SetPendingScanText(const QString& text); // any thread; shown by the next update
    void CountProgressStep();  // any thread
    void ClearServerViews();
    void SetGameNodeText(int game, const QString& text);
    void EnableCommand(int command, bool enabled);
    void SetCommandImage(int command, int image);
    void SetProgressRange(int maximum);
    void SetProgressPosition(int position);
    void SetServerListRowCount(int count);
    void FitServerListColumn(int column);
    void FillBuddyListView();
    void SetSortArrow(int column, bool ascending);
    void ClearSearchDropDown();
    void ShowPlayerRows();
    void ShowRuleRows();

    // Every menu item, toolbar button, shortcut and tray item ends here.
    void OnCommand(int command);

    void SetTransparency(int percent);
    void SelectGame(int game);
    int AskForActiveGame();

    // A game was started: hide to the tray (minimised where there is none).
    void HideToTrayAfterJoin();
    void RepaintMapPreview();
    // Records under the rows changed: every row on screen is read again.
    void RedrawServerList();

    bool HiddenToTray() const { return m_hiddenToTray; }
    ServerListModel* ServerModel() const { return m_serverModel; }
    QTreeWidget* BuddyList() const { return m_buddyList; }
    ServerListCommands* ServerCommands() const { return m_serverCommands; }
    ClientArea* Client() const { return m_client; }
    QAction* Command(int command) const;
    QTableView* ServerList() const { return m_serverList; }
    QTreeWidget* FilterTree() const { return m_filterTree; }
    QTreeWidget* PlayerList() const { return m_playerList; }
    QTreeWidget* RuleList() const { return m_ruleList; }
    QComboBox* SearchField() const { return m_searchField; }
    QProgressBar* Progress() const { return m_progress; }
    QLineEdit* StatusField() const { return m_statusField; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnCreate();
    void InitMainDialog();
    void CreateMenus();
    QWidget* CreateBandBar();
    void CreateLists();
    void CreateTray();
    void TryToShowTrayIcon();
    QAction* AddCommand(int command, const QString& text, const QIcon& icon = QIcon());
    void ToggleView(int command);
    void SyncViewMenu();
    void ShowViewChecks();
    void HideToTray();
    void ExitApplication();
    void OpenFromTray();
    void OnSearchTextChanged(const QString& text);
    void OnFilterTreeClicked();
    void ShowAbout();
    void OpenAddServerDialog();
    void OpenOptionsDialog();
    void AddFavoriteFromSearch();
    void ApplyPendingUpdates();
    void RepaintChangedRows(const std::vector<int32_t>& changed);

    ClientArea* m_client = nullptr;
    QTreeWidget* m_filterTree = nullptr;
    QTreeWidget* m_buddyList = nullptr;
    QTableView* m_serverList = nullptr;
    ServerListModel* m_serverModel = nullptr;
    QTreeWidget* m_playerList = nullptr;
    QTreeWidget* m_ruleList = nullptr;
    QLineEdit* m_statusField = nullptr;
    QLabel* m_statusIcon = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_preview = nullptr;
    QComboBox* m_searchField = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    std::map<int, QAction*> m_commands;
    std::unique_ptr<GuiUiPort> m_uiPort;
    std::unique_ptr<FilterTreeAdapter> m_treeAdapter;
    ServerListCommands* m_serverCommands = nullptr;
    std::unique_ptr<GuiJoinUi> m_joinUi;

    bool m_hiddenToTray = false;
    bool m_exiting = false;
    int m_trayAttempts = 1;
    std::atomic<bool> m_rowsAdded{false};
    std::mutex m_changedRowsMutex;
    std::vector<int32_t> m_changedRows; // records whose rows want repainting
    bool m_allRowsChanged = false;      // too many to list: repaint all
    std::atomic<int> m_progressSteps{0};
    std::mutex m_scanTextMutex;
    QString m_pendingScanText;
    bool m_scanTextPending = false;
    int m_progressBase = 0;
};
