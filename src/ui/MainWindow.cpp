#include "ui/MainWindow.h"

#include "browse/FilterTree.h"
#include "browse/PlayerList.h"
#include "browse/ServerFilter.h"
#include "browse/ServerSearch.h"
#include "browse/ServerSort.h"
#include "browse/VisibleList.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/MessageBox.h"
#include "core/Shutdown.h"
#include "core/Version.h"
#include "protocol/QueryReceivers.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "protocol/ServerCollection.h"
#include "scan/RefreshFlags.h"
#include "scan/RefreshPipeline.h"
#include "scan/ScanStop.h"
#include "storage/AddFavorite.h"
#include "storage/DeleteAllServers.h"
#include "storage/ServerListFile.h"
#include "storage/Settings.h"
#include "ui/AddServerDialog.h"
#include "ui/ClientArea.h"
#include "ui/ControlIds.h"
#include "ui/FilterTreeAdapter.h"
#include "ui/FilterTreeDelegate.h"
#include "ui/Fonts.h"
#include "ui/GuiJoinUi.h"
#include "ui/GuiUiPort.h"
#include "ui/IconList.h"
#include "ui/ServerListDelegate.h"
#include "ui/OptionsDialog.h"
#include "ui/ServerListCommands.h"
#include "ui/ServerListModel.h"
#include "ui/Transparency.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <unordered_set>

namespace {

// Row redraws and progress steps from scan workers are applied this often.
constexpr int kCoalesceMs = 50;
// Row changes listed one by one up to this many per interval; beyond, all repaint.
constexpr size_t kMaxListedRowChanges = 8192;
// Where the About box's link leads.
const char* const kHomePage = "https://valtorin.example.org/";

QTreeWidget* NewList(QWidget* parent, const QStringList& headers, const QList<int>& widths)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
    return list;
}

// The receivers of both query families: a finished query redraws its row, a
// server a master adds gets its row.
void RedrawRowOf(int32_t nIndex)
{
    if (UiPort* ui = CurrentUiPort())
        ui->RedrawServerRow(nIndex);
}

void AddRowOf(int game, SERVER_INFO* server)
{
    if (server)
        AddServerRow(game, *server);
}

} // namespace

MainWindow::MainWindow(bool trayStart)
{
    OnCreate();
    InitMainDialog();
    m_hiddenToTray = trayStart;
    // Workers report through the port; their row redraws and steps are
    // applied by this timer.
    auto* coalesce = new QTimer(this);
    connect(coalesce, &QTimer::timeout, this, &MainWindow::ApplyPendingUpdates);
    coalesce->start(kCoalesceMs);
    QTimer::singleShot(0, this, [] { InitilizeRedrawServerListThread(); });
}

MainWindow::~MainWindow()
{
    // Its event filters read this window: they go before the lists do.
    delete m_serverCommands;
    m_serverCommands = nullptr;
    // A list rebuild or a refresh still running reports through our port;
    // let it end before the port goes (the shutdown waits the same way).
    while (g_redrawRunning.load() || bRefreshRunning.load())
        QThread::msleep(10);
    TheFilterTree().AttachView(nullptr); // its items go with the widget
    for (GAME_INFO& game : GameTable)
        game.TreeItem = nullptr;
    Q3_SetReceivers(nullptr, nullptr, nullptr);
    Q4_SetReceivers(nullptr, nullptr, nullptr);
    AttachUiPort(nullptr);
}

void MainWindow::OnCreate()
{
    LogMessage(LOG_MILESTONE, "Called OnCreate...");
    InitIconResources();
    LoadCountryFlags();
    m_uiPort = std::make_unique<GuiUiPort>(this);
    AttachUiPort(m_uiPort.get());
    // The buddy matcher joins these receivers with the buddy list.
    Q3_SetReceivers(RedrawRowOf, nullptr, AddRowOf);
    Q4_SetReceivers(RedrawRowOf, nullptr, AddRowOf);
    g_redrawRunning.store(false);

    m_client = new ClientArea(this);
    setCentralWidget(m_client);
    CreateLists();
    LogMessage(LOG_MILESTONE, "Called All CreateWindowEx.");
    setWindowTitle(QString("Valtorin v%1").arg(VLTR_VERSION));
    setWindowIcon(ProgramIcon());
    CreateMenus();
    LogMessage(LOG_MILESTONE, "Creating Subclasses");
    QWidget* bandBar = CreateBandBar();

    const QFont font = TahomaLikeFont();
    m_serverList->setFont(font);
    m_statusField->setFont(font);
    m_searchField->setFont(font);

    ClientChildren children;
    children.bandBar = bandBar;
    children.filterTree = m_filterTree;
    children.buddyList = m_buddyList;
    children.serverList = m_serverList;
    children.playerList = m_playerList;
    children.ruleList = m_ruleList;
    children.statusField = m_statusField;
    children.progressBar = m_progress;
    children.preview = m_preview;
    children.statusIcon = m_statusIcon;
    m_client->SetChildren(children);
    m_serverCommands = new ServerListCommands(*this);
    m_joinUi = std::make_unique<GuiJoinUi>(this);
    CreateTray();
    resize(1000, 700);
    LogMessage(LOG_MILESTONE, "Called OnCreate... done!");
}

void MainWindow::CreateLists()
{
    m_buddyList = NewList(m_client, {"Buddy", "Server Name", "IP"}, {120, 120, 80});
    m_buddyList->setObjectName("buddyList");

    m_serverModel = new ServerListModel(this);
    m_serverList = new QTableView(m_client);
    m_serverList->setObjectName("serverList");
    m_serverModel->SetIconSource(IconListImage);
    m_serverList->setModel(m_serverModel);
    m_serverList->setItemDelegate(new ServerListDelegate(m_serverList));
    m_serverList->horizontalHeader()->setSortIndicatorShown(true);
    // Fitting a column to its contents reads this many rows, not tens of thousands.
    m_serverList->horizontalHeader()->setResizeContentsPrecision(200);
    m_serverList->horizontalHeader()->setSectionsClickable(true);
    connect(m_serverList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [](int column) { ClickServerListHeader(column); });
    m_serverList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_serverList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_serverList->verticalHeader()->hide();
    m_serverList->verticalHeader()->setDefaultSectionSize(18);
    m_serverList->setShowGrid(false);
    const int widths[] = {20, 16, 16, 220, 55, 75, 65, 90, 115, 45, 150};
    for (int column = 0; column < 11; ++column)
        m_serverList->setColumnWidth(column, widths[column]);

    m_filterTree = new QTreeWidget(m_client);
    m_filterTree->setObjectName("filterTree");
    m_filterTree->setHeaderHidden(true);
    m_filterTree->setEditTriggers(QAbstractItemView::NoEditTriggers); // the model opens the editor
    m_filterTree->setItemDelegate(new FilterTreeDelegate(m_filterTree));
    m_treeAdapter = std::make_unique<FilterTreeAdapter>(m_filterTree);
    TheFilterTree().AttachView(m_treeAdapter.get());
    connect(m_filterTree, &QTreeWidget::itemClicked, this, [this] { OnFilterTreeClicked(); });
    connect(m_filterTree, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem* item) { TheFilterTree().OnItemExpanded(item, true); });
    connect(m_filterTree, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* item) { TheFilterTree().OnItemExpanded(item, false); });
    connect(m_filterTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_treeAdapter->Editing())
            return;
        m_treeAdapter->EditingEnded();
        TheFilterTree().EndLabelEdit(item->text(0).toStdString());
    });

    m_playerList = NewList(m_client, {"#", "Team", "Name", "Rate/XP", "Ping"}, {30, 60, 150, 55, 45});
    m_playerList->setObjectName("playerList");
    m_playerList->header()->setSectionsClickable(true);
    connect(m_playerList->header(), &QHeaderView::sectionClicked, this,
            [](int column) { SortPlayerList(column); });
    // The rows of the selected server arrive from its query.
    SetServerDetailsReceivers([](PLAYER_INFO* players) { FillPlayerList(players); },
                              [](SERVER_RULES* rules) { FillRuleList(rules); });
    m_ruleList = NewList(m_client, {"Rule", "Value"}, {150, 175});
    m_ruleList->setObjectName("ruleList");

    m_statusField = new QLineEdit(m_client);
    m_statusField->setObjectName("statusField");
    m_statusField->setReadOnly(true);
    m_statusIcon = new QLabel(m_client);
    m_progress = new QProgressBar(m_client);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1);
    m_preview = new QLabel(m_client);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setObjectName("mapPreview");
}

QAction* MainWindow::AddCommand(int command, const QString& text, const QIcon& icon)
{
    auto* action = new QAction(icon, text, this);
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    m_commands[command] = action;
    addAction(action); // shortcuts work while the window has focus
    return action;
}

QAction* MainWindow::Command(int command) const
{
    auto it = m_commands.find(command);
    return it == m_commands.end() ? nullptr : it->second;
}

void MainWindow::CreateMenus()
{
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(AddCommand(IDM_SETTINGS, "Settings"));
    file->addAction(AddCommand(IDM_DELETE_ALL_SERVERS, "Delete ALL  servers"));
    file->addSeparator();
    file->addAction(AddCommand(IDM_EXIT, "E&xit"));

    QMenu* view = menuBar()->addMenu("&View");
    for (auto [command, text] : {std::pair{IDM_VIEW_BUDDYLIST, "Buddylist"},
                                 std::pair{IDM_VIEW_MAP_PREVIEW, "Map preview"},
                                 std::pair{IDM_VIEW_SERVER_RULES, "Server rules"},
                                 std::pair{IDM_VIEW_PLAYERLIST, "Playerlist"}}) {
        QAction* action = AddCommand(command, text);
        action->setCheckable(true);
        view->addAction(action);
    }

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(AddCommand(IDM_DOCUMENTATION, "Documentation && FAQ"));
    help->addAction(AddCommand(IDM_CHECK_FOR_UPDATES, "Check for updates"));
    help->addAction(AddCommand(IDM_ABOUT, "&About ..."));

    AddCommand(IDM_REFRESH_F5, "Refresh")->setShortcut(QKeySequence(Qt::Key_F5));
    AddCommand(IDM_ADD_SERVER, "Add server")->setShortcut(QKeySequence("Ctrl+A"));
    Command(IDM_ABOUT)->setShortcuts({QKeySequence("Alt+/"), QKeySequence("Alt+?")});
    AddCommand(IDM_OPEN, "&Open");
}

QWidget* MainWindow::CreateBandBar()
{
    auto* band = new QWidget(m_client);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);

    auto* commands = new QToolBar("Options", band);
    commands->setIconSize(QSize(24, 24));
    commands->addAction(AddCommand(IDM_REFRESH, "Refresh", ToolbarIcon(ToolbarImage::Refresh)));
    commands->addAction(AddCommand(IDM_REFRESH_FILTERED, "Resfresh filtered list only.",
                                   ToolbarIcon(ToolbarImage::RefreshFiltered)));
    commands->addAction(Command(IDM_SETTINGS));
    Command(IDM_SETTINGS)->setIcon(ToolbarIcon(ToolbarImage::Options));
    Command(IDM_SETTINGS)->setToolTip("Options");

    auto* search = new QToolBar("Search", band);
    search->setIconSize(QSize(24, 24));
    m_searchField = new QComboBox(search);
    m_searchField->setObjectName("searchField");
    m_searchField->setEditable(true);
    m_searchField->setMinimumWidth(260);
    search->addWidget(m_searchField);
    search->addAction(AddCommand(IDC_FIND, "Find server from the active serverlist",
                                 ToolbarIcon(ToolbarImage::Find)));
    search->addSeparator();
    search->addAction(AddCommand(IDC_ADD_FAVORITE_FROM_SEARCH, "Add server ip from the search to favorites.",
                                 ToolbarIcon(ToolbarImage::AddFavourite)));
    search->addAction(AddCommand(IDC_QUICK_CONNECT,
                                 "Quick connect to a server to ip address entered in the search field.",
                                 ToolbarIcon(ToolbarImage::QuickConnect)));
    search->addAction(AddCommand(IDC_NEW_VERSION, "A new version is available for download!",
                                 ToolbarIcon(ToolbarImage::NewVersion)));
    connect(m_searchField, &QComboBox::editTextChanged, this, &MainWindow::OnSearchTextChanged);
    m_searchField->lineEdit()->installEventFilter(this); // Ctrl+V searches at once

    row->addWidget(commands);
    row->addWidget(search, 1);
    return band;
}

void MainWindow::CreateTray()
{
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip("Valtorin");
    auto* menu = new QMenu(this);
    menu->addAction(Command(IDM_OPEN));
    menu->addAction(Command(IDM_ABOUT));
    menu->addAction(Command(IDM_EXIT));
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            QMetaObject::invokeMethod(this, [this] { OnCommand(IDM_OPEN); }, Qt::QueuedConnection);
    });
    TryToShowTrayIcon();
}

void MainWindow::TryToShowTrayIcon()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray->show();
        return;
    }
    // No tray yet (a desktop still starting): try again later, each time
    // waiting longer. Unlike a blocking retry, the window stays usable.
    const int waitMs = m_trayAttempts * 6000;
    ++m_trayAttempts;
    if (m_trayAttempts > 30)
        LogMessage(LOG_MILESTONE, "Error adding task tray icon. Please report this to the developer.");
    QTimer::singleShot(waitMs, this, [this] { TryToShowTrayIcon(); });
}

void MainWindow::InitMainDialog()
{
    m_serverCommands->ForgetLastSelectedRow();
    ClearServerViews();
    m_progress->setValue(0);
    m_preview->setText("unknownmap.png");
    LogMessage(LOG_MILESTONE, "Initialize main dialog.");
    EnableCommand(IDM_REFRESH, true);
    EnableCommand(IDM_REFRESH_FILTERED, true);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    SyncViewMenu();
    SetTransparency(AppSettings.Transparancy);
    LoadAllServerLists();
    SetCountrySelection({});
    ReloadFilterTree(); // also rebuilds the country selection from its ticks
    const int current = g_currentGame;
    SelectGame(current >= 0 && current < MAX_GAMES && GameTable[current].Active ? current
                                                                                 : AskForActiveGame());
    Command(IDC_FIND)->setVisible(false);
    Command(IDC_NEW_VERSION)->setVisible(false);
    SetStatus(8, "Initialization done.");
}

int MainWindow::AskForActiveGame()
{
    for (int game = 0; game < MAX_GAMES; ++game) {
        if (GameTable[game].Active)
            return game;
    }
    const MsgAnswer answer = ShowMessageBox(
        "Info", "You need to configure atleast one active game.\nDo you want to to configure it now?",
        MsgButtons::YesNo, MsgIcon::Information);
    if (answer == MsgAnswer::Yes)
        QTimer::singleShot(0, this, [this] { OnCommand(IDM_SETTINGS); });
    return 0;
}

void MainWindow::SelectGame(int game)
{
    // Makes it current, empties the previous game's list and highlights its node.
    TheFilterTree().SelectGame(game);
}

void MainWindow::OnFilterTreeClicked()
{
    const int result = TreeView_GetSelection2();
    if (result >= 0 && result < MAX_GAMES) {
        SetGameViewMode(result, VIEW_ALL);
        if (ServerRecordCount(result) == 0)
            StartGetServerList(REFRESH_FULL);
        else
            InitilizeRedrawServerListThread();
        return;
    }
    static const std::map<int, int32_t> kViewModes = {
        {TREE_RESULT_FAVOURITES_OPEN, VIEW_FAVOURITES_OPEN},
        {TREE_RESULT_FAVOURITES_PRIVATE, VIEW_FAVOURITES_PRIVATE},
        {TREE_RESULT_JOINED, VIEW_JOINED},
    };
    if (auto mode = kViewModes.find(result); mode != kViewModes.end()) {
        SetViewMode(mode->second);
        InitilizeRedrawServerListThread();
    }
    // Filter clicks were applied and the list rebuilt by the tree itself.
}

void MainWindow::SyncViewMenu()
{
    ViewSwitches& views = m_client->Views();
    views.buddyList = AppSettings.BuddyListShow != 0;
    views.mapPreview = AppSettings.MapPreviewShow != 0;
    views.serverRules = AppSettings.ServerRulesShow != 0;
    views.playerList = AppSettings.PlayerListShow != 0;
    ShowViewChecks();
    m_client->LayoutMainWindow();
}

void MainWindow::ShowViewChecks()
{
    const ViewSwitches& views = m_client->Views();
    Command(IDM_VIEW_BUDDYLIST)->setChecked(views.buddyList);
    Command(IDM_VIEW_MAP_PREVIEW)->setChecked(views.mapPreview);
    Command(IDM_VIEW_SERVER_RULES)->setChecked(views.serverRules);
    Command(IDM_VIEW_PLAYERLIST)->setChecked(views.playerList);
}

void MainWindow::ToggleView(int command)
{
    static const std::map<int, ViewItem> kItems = {
        {IDM_VIEW_BUDDYLIST, VIEW_ITEM_BUDDYLIST},
        {IDM_VIEW_MAP_PREVIEW, VIEW_ITEM_MAP_PREVIEW},
        {IDM_VIEW_SERVER_RULES, VIEW_ITEM_SERVER_RULES},
        {IDM_VIEW_PLAYERLIST, VIEW_ITEM_PLAYERLIST},
    };
    ViewSwitches& views = m_client->Views();
    ::ToggleView(kItems.at(command), m_client->height(), views, m_client->State());
    AppSettings.BuddyListShow = views.buddyList;
    AppSettings.MapPreviewShow = views.mapPreview;
    AppSettings.ServerRulesShow = views.serverRules;
    AppSettings.PlayerListShow = views.playerList;
    ShowViewChecks();
    m_client->LayoutMainWindow();
}

void MainWindow::SetTransparency(int percent)
{
    if (ApplyTransparency(this, percent) != percent)
        AppSettings.Transparancy = kMinimumOpacity;
}

void MainWindow::OnCommand(int command)
{
    switch (command) {
    case IDM_EXIT:
        ExitApplication();
        break;
    case IDM_VIEW_BUDDYLIST:
    case IDM_VIEW_MAP_PREVIEW:
    case IDM_VIEW_SERVER_RULES:
    case IDM_VIEW_PLAYERLIST:
        ToggleView(command);
        break;
    case IDM_ABOUT:
        ShowAbout();
        break;
    case IDM_OPEN:
        OpenFromTray();
        break;
    case IDM_REFRESH:
        if (bRefreshRunning.load())
            StartStopScanningThread();
        else
            StartGetServerList(REFRESH_FULL);
        break;
    case IDM_REFRESH_FILTERED:
        StartGetServerList(REFRESH_FILTERED);
        break;
    case IDM_REFRESH_F5:
        StartGetServerList(REFRESH_FULL);
        break;
    case IDC_FIND:
        OnSearchTextChanged(m_searchField->currentText().left(99));
        break;
    case IDM_ADD_SERVER:
        OpenAddServerDialog();
        break;
    case IDC_ADD_FAVORITE_FROM_SEARCH:
        AddFavoriteFromSearch();
        break;
    case IDM_DELETE_ALL_SERVERS:
        DeleteAllServers();
        break;
    case IDM_SETTINGS:
        OpenOptionsDialog();
        break;
    case IDC_QUICK_CONNECT:
        m_serverCommands->QuickConnect();
        break;
    case IDM_DOCUMENTATION:
        QDesktopServices::openUrl(QUrl(QString(kHomePage) + "page.php?3"));
        break;
    default:
        // Commands whose handlers come with later work (options, joining,
        // updates, ...) are accepted and do nothing yet.
        break;
    }
}

void MainWindow::OpenOptionsDialog()
{
    OptionsDialog dialog(this);
    dialog.exec();
    // Whatever the button: games may have been switched on or off.
    m_client->LayoutMainWindow();
    ReloadFilterTree();
    SetTransparency(AppSettings.Transparancy);
    const int current = g_currentGame;
    if (current >= 0 && current < MAX_GAMES && GameTable[current].Active) {
        SelectGame(current); // the reloaded tree highlights it again
        return;
    }
    m_serverModel->SetRowCount(0);
    m_playerList->clear();
    SelectGame(AskForActiveGame());
}

void MainWindow::OnSearchTextChanged(const QString& text)
{
    Command(IDC_FIND)->setVisible(!text.isEmpty());
    if (text.isEmpty()) {
        InitilizeRedrawServerListThread(); // the filtered list comes back
        return;
    }
    SearchServerList(text.toLatin1().constData());
}

void MainWindow::OpenAddServerDialog()
{
    AddServerDialog dialog(this);
    dialog.exec();
    SetStatus(8, "Added server to Favorites!");
    InitilizeRedrawServerListThread();
}

void MainWindow::AddFavoriteFromSearch()
{
    const QString text = m_searchField->currentText().left(static_cast<int>(SEARCH_TEXT_MAX));
    if (text.isEmpty()) {
        OpenAddServerDialog();
        return;
    }
    const int32_t index = AddFavoriteAddress(text.toStdString(), SEARCH_TEXT_MAX);
    if (index < 0)
        return;
    RefreshAddedServer(index);
    RedrawServerList();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchField->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        const QString pasted = QApplication::clipboard()->text();
        if (!pasted.isEmpty()) {
            m_searchField->setEditText(pasted); // its change notice runs the search
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ShowAbout()
{
    QDialog about(this);
    about.setWindowTitle("About");
    auto* layout = new QVBoxLayout(&about);
    auto* text = new QLabel(QString("<b>Valtorin</b> %1<br>A browser for the game servers of nine "
                                    "Quake III-family and idTech 4 shooters.<br><br>"
                                    "IP Geolocation by DB-IP (CC BY 4.0)<br>"
                                    "Silk icons by famfamfam (CC BY 3.0)")
                                .arg(VLTR_VERSION),
                            &about);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* link = new QLabel(QString("<a href=\"idHomePage\">Visit website for latest updates!</a>"), &about);
    link->setAlignment(Qt::AlignCenter);
    connect(link, &QLabel::linkActivated, &about, [](const QString& id) {
        if (id == "idHomePage")
            QDesktopServices::openUrl(QUrl(kHomePage));
    });
    layout->addWidget(link);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
}

void MainWindow::OpenFromTray()
{
    if (!m_hiddenToTray)
        return;
    InitMainDialog();
    showMaximized();
    m_client->InitViews();
    m_client->LayoutMainWindow();
    m_hiddenToTray = false;
    InitilizeRedrawServerListThread();
}

void MainWindow::HideToTray()
{
    m_hiddenToTray = true;
    SaveForTray();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    // Without a tray the window stays minimised: hidden it could never come back.
}

void MainWindow::HideToTrayAfterJoin()
{
    if (m_hiddenToTray)
        return;
    HideToTray();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        showMinimized();
}

void MainWindow::RedrawServerList()
{
    m_serverModel->RefreshRows();
    m_serverList->viewport()->update();
}

void MainWindow::RepaintMapPreview()
{
    m_preview->update();
}

void MainWindow::ExitApplication()
{
    if (m_exiting)
        return;
    m_exiting = true;
    QPointer<MainWindow> self(this);
    ::ExitApplication([self] {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self && self->m_tray)
                    self->m_tray->hide();
                QApplication::quit();
            },
            Qt::QueuedConnection);
    });
    hide();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    ExitApplication();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        // Back to the normal size: the next click on any row queries it again.
        LogMessage(LOG_MILESTONE, "Message WM_SIZE restoring.");
        if (m_serverCommands)
            m_serverCommands->ForgetLastSelectedRow();
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !m_hiddenToTray)
        QTimer::singleShot(0, this, [this] { HideToTray(); });
}

void MainWindow::ShowStatus(int icon, const QString& text)
{
    {
        // A scan line still waiting is older than this status.
        std::lock_guard<std::mutex> lock(m_scanTextMutex);
        m_scanTextPending = false;
    }
    m_statusField->setText(text);
    const QStyle::StandardPixmap pixmap =
        icon == 6 ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    m_statusIcon->setPixmap(style()->standardIcon(pixmap).pixmap(16, 16));
}

void MainWindow::SetPendingScanText(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_scanTextMutex);
    m_pendingScanText = text;
    m_scanTextPending = true;
}

void MainWindow::MarkRowAdded()
{
    m_rowsAdded.store(true);
}

void MainWindow::MarkRowChanged(int32_t nIndex)
{
    std::lock_guard<std::mutex> lock(m_changedRowsMutex);
    if (m_allRowsChanged)
        return;
    if (m_changedRows.size() >= kMaxListedRowChanges) {
        m_allRowsChanged = true;
        m_changedRows.clear();
        return;
    }
    m_changedRows.push_back(nIndex);
}

void MainWindow::CountProgressStep()
{
    ++m_progressSteps;
}

void MainWindow::ApplyPendingUpdates()
{
    {
        std::lock_guard<std::mutex> lock(m_scanTextMutex);
        if (m_scanTextPending) {
            m_statusField->setText(m_pendingScanText);
            m_scanTextPending = false;
        }
    }

    const int game = g_currentGame;
    if (m_rowsAdded.exchange(false) && game >= 0 && game < MAX_GAMES) {
        SERVER_COLLECTION& servers = GameServers(game);
        size_t rows;
        {
            std::lock_guard<std::mutex> lock(servers.lock);
            rows = servers.vVisible.size();
        }
        // Rows come at the end: appended, the view keeps its selection and
        // repaints only what it shows of them.
        if (static_cast<int>(rows) > m_serverModel->rowCount())
            m_serverModel->AppendRows(static_cast<int>(rows));
        else if (static_cast<int>(rows) != m_serverModel->rowCount())
            m_serverModel->SetRowCount(static_cast<int>(rows));
    }
    std::vector<int32_t> changed;
    bool all = false;
    {
        std::lock_guard<std::mutex> lock(m_changedRowsMutex);
        changed.swap(m_changedRows);
        all = m_allRowsChanged;
        m_allRowsChanged = false;
    }
    if (all) {
        m_serverModel->RefreshRows();
        m_serverList->viewport()->update();
    } else if (!changed.empty()) {
        m_serverModel->RefreshRows();
        RepaintChangedRows(changed);
    }
    if (const int steps = m_progressSteps.exchange(0)) {
        m_progress->setValue(m_progress->value() + steps);
    }
}

void MainWindow::RepaintChangedRows(const std::vector<int32_t>& changed)
{
    // Only rows on screen cost a repaint, and only when their record changed.
    const int game = g_currentGame;
    const int first = m_serverList->rowAt(0);
    if (first < 0 || game < 0 || game >= MAX_GAMES)
        return;
    int last = m_serverList->rowAt(m_serverList->viewport()->height() - 1);
    if (last < 0)
        last = m_serverModel->rowCount() - 1;
    const std::unordered_set<int32_t> records(changed.begin(), changed.end());
    std::vector<int> rows;
    {
        SERVER_COLLECTION& servers = GameServers(game);
        std::lock_guard<std::mutex> lock(servers.lock);
        for (int row = first; row <= last && static_cast<size_t>(row) < servers.vVisible.size(); ++row) {
            if (records.count(servers.vVisible[static_cast<size_t>(row)].nIndex))
                rows.push_back(row);
        }
    }
    QWidget* viewport = m_serverList->viewport();
    for (int row : rows)
        viewport->update(QRect(0, m_serverList->rowViewportPosition(row), viewport->width(),
                               m_serverList->rowHeight(row)));
}

void MainWindow::ClearServerViews()
{
    m_serverModel->SetRowCount(0);
    m_playerList->clear();
    m_ruleList->clear();
}

void MainWindow::SetGameNodeText(int game, const QString& text)
{
    if (game < 0 || game >= MAX_GAMES || !GameTable[game].TreeItem)
        return;
    m_treeAdapter->SetItemText(GameTable[game].TreeItem, text.toStdString());
    m_treeAdapter->SetItemBold(GameTable[game].TreeItem, true);
}

void MainWindow::EnableCommand(int command, bool enabled)
{
    if (QAction* action = Command(command))
        action->setEnabled(enabled);
}

void MainWindow::SetCommandImage(int command, int image)
{
    if (command != IDM_REFRESH)
        return;
    Command(IDM_REFRESH)->setIcon(ToolbarIcon(image == IMAGE_STOP ? ToolbarImage::Stop : ToolbarImage::Refresh));
}

void MainWindow::SetProgressRange(int maximum)
{
    m_progressSteps.store(0);
    m_progress->setRange(0, maximum > 0 ? maximum : 1);
    m_progress->setValue(0);
}

void MainWindow::SetProgressPosition(int position)
{
    m_progressSteps.store(0);
    m_progress->setValue(position);
}

void MainWindow::SetServerListRowCount(int count)
{
    m_serverModel->SetRowCount(count);
}

void MainWindow::FitServerListColumn(int column)
{
    m_serverList->resizeColumnToContents(column);
}

void MainWindow::SetSortArrow(int column, bool ascending)
{
    m_serverList->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder
                                                                         : Qt::DescendingOrder);
}

void MainWindow::ClearSearchDropDown()
{
    m_searchField->hidePopup();
    const QString text = m_searchField->currentText();
    const QSignalBlocker quiet(m_searchField);
    m_searchField->clear();
    m_searchField->setEditText(text);
}

void MainWindow::ShowPlayerRows()
{
    m_playerList->clear();
    for (const PLAYER_ROW& row : PlayerRows()) {
        new QTreeWidgetItem(m_playerList, {QString::fromStdString(row.number), QString::fromLatin1(row.team.c_str()),
                                           QString::fromLatin1(row.name.c_str()),
                                           QString::fromStdString(row.score), QString::fromStdString(row.ping)});
    }
}

void MainWindow::ShowRuleRows()
{
    m_ruleList->clear();
    for (const RULE_ROW& row : RuleRows())
        new QTreeWidgetItem(m_ruleList, {QString::fromLatin1(row.name.c_str()), QString::fromLatin1(row.value.c_str())});
}

void MainWindow::FillBuddyListView()
{
    // The buddy list arrives with its own work; the view stays as it is.
}
