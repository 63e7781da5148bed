#include "ui/MainWindow.h"

#include "browse/FilterTree.h"
#include "browse/PlayerList.h"
#include "browse/ServerFilter.h"
#include "browse/ServerSearch.h"
#include "browse/ServerSort.h"
#include "browse/VisibleList.h"
#include "core/EngineEvents.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/MessageBox.h"
#include "app/Shutdown.h"
#include "core/Version.h"
#include "protocol/QueryReceivers.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "core/ServerCollection.h"
#include "scan/RefreshFlags.h"
#include "scan/RefreshPipeline.h"
#include "scan/ScanStop.h"
#include "commands/AddFavorite.h"
#include "commands/DeleteAllServers.h"
#include "storage/ServerListFile.h"
#include "storage/Settings.h"
#include "ui/AddServerDialog.h"
#include "ui/ClientArea.h"
#include "ui/EngineBatcher.h"
#include "ui/ControlIds.h"
#include "ui/FilterTreeAdapter.h"
#include "ui/FilterTreeDelegate.h"
#include "ui/Fonts.h"
#include "ui/GuiJoinUi.h"
#include "ui/IconList.h"
#include "ui/ServerListDelegate.h"
#include "ui/OptionsDialog.h"
#include "ui/ServerListCommands.h"
#include "ui/ServerListModel.h"
#include "ui/TextTableModel.h"
#include "ui/Transparency.h"
#include "ui/WindowEngineSink.h"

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
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>


namespace {

// What scan workers report gathers this long before the window shows it.
constexpr int kCoalesceMs = 50;
// Where the About box's link leads.
const char* const kHomePage = "https://valtorin.example.org/";

QTreeView* NewList(QWidget* parent, QAbstractItemModel* model, const QList<int>& widths)
{
    auto* list = new QTreeView(parent);
    list->setRootIsDecorated(false);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
    return list;
}

} // namespace

MainWindow::MainWindow(bool trayStart)
{
    OnCreate();
    InitMainDialog();
    m_hiddenToTray = trayStart;
    auto* coalesce = new QTimer(this);
    connect(coalesce, &QTimer::timeout, this, &MainWindow::ApplyEngineBatch);
    coalesce->start(kCoalesceMs);
    QTimer::singleShot(0, this, [] { InitilizeRedrawServerListThread(); });
}

MainWindow::~MainWindow()
{
    // Its event filters read this window: they go before the lists do.
    delete m_serverCommands;
    m_serverCommands = nullptr;
    // Returns once no engine thread is inside an event for this window; later
    // events find no receiver.
    AttachEngineEvents(nullptr);
    TheFilterTree().AttachView(nullptr); // its items go with the widget
    for (GAME_INFO& game : GameTable)
        game.TreeItem = nullptr;
}

void MainWindow::OnCreate()
{
    LogMessage(LOG_MILESTONE, "Called OnCreate...");
    InitIconResources();
    LoadCountryFlags();
    m_batcher = std::make_unique<EngineBatcher>();
    m_engineSink = std::make_unique<WindowEngineSink>(*this, *m_batcher);
    AttachEngineEvents(m_engineSink.get());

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
    m_buddyList = new QTreeWidget(m_client);
    m_buddyList->setRootIsDecorated(false);
    m_buddyList->setHeaderLabels({"Buddy", "Server Name", "IP"});
    for (auto [column, width] : {std::pair{0, 120}, std::pair{1, 120}, std::pair{2, 80}})
        m_buddyList->setColumnWidth(column, width);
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
    connect(m_serverList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        ClickServerListHeader(column);
        ApplyEngineBatch(); // the sorted list at once, not at the next tick
    });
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

    m_playerModel = new TextTableModel({"#", "Team", "Name", "Rate/XP", "Ping"}, this);
    m_playerList = NewList(m_client, m_playerModel, {30, 60, 150, 55, 45});
    m_playerList->setObjectName("playerList");
    m_playerList->header()->setSectionsClickable(true);
    connect(m_playerList->header(), &QHeaderView::sectionClicked, this,
            [](int column) { SortPlayerList(column); });
    m_ruleModel = new TextTableModel({"Rule", "Value"}, this);
    m_ruleList = NewList(m_client, m_ruleModel, {150, 175});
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

QAction* MainWindow::AddCommand(WindowCommand command, const QString& text, const QIcon& icon)
{
    auto* action = new QAction(icon, text, this);
    action->setData(static_cast<int>(command));
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    m_commands[command] = action;
    addAction(action); // shortcuts work while the window has focus
    return action;
}

QAction* MainWindow::Command(WindowCommand command) const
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
    EnableRefreshCommands(true);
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
        GameTable[result].ViewFlags = VIEW_ALL;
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

void MainWindow::ToggleView(WindowCommand command)
{
    static const std::map<WindowCommand, ViewItem> kItems = {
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

void MainWindow::OnCommand(WindowCommand command)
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
    m_serverModel->Clear();
    m_playerModel->Clear();
    SelectGame(AskForActiveGame());
}

void MainWindow::OnSearchTextChanged(const QString& text)
{
    Command(IDC_FIND)->setVisible(!text.isEmpty());
    ClearSearchDropDown();
    if (text.isEmpty()) {
        InitilizeRedrawServerListThread(); // the filtered list comes back
        return;
    }
    SearchServerList(text.toLatin1().constData());
    ApplyEngineBatch();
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
    m_serverModel->UpdateAllRecords();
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
    m_statusField->setText(text);
    const QStyle::StandardPixmap pixmap =
        icon == 6 ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    m_statusIcon->setPixmap(style()->standardIcon(pixmap).pixmap(16, 16));
}

void MainWindow::ApplyEngineBatch()
{
    const ENGINE_BATCH batch = m_batcher->Take();
    if (batch.Empty())
        return;
    if (batch.scanText)
        m_statusField->setText(QString::fromStdString(*batch.scanText));
    if (batch.listReplaced)
        m_serverModel->ShowList(g_currentGame);
    else if (batch.rowsAppended)
        m_serverModel->TakeAppendedRows();
    if (batch.allChanged)
        m_serverModel->UpdateAllRecords();
    else if (!batch.changed.empty())
        m_serverModel->UpdateRecords(batch.changed);
    if (batch.progress) {
        const auto [done, total] = *batch.progress;
        m_progress->setRange(0, total > 0 ? total : 1);
        m_progress->setValue(done);
    }
}

void MainWindow::ClearServerViews()
{
    m_serverModel->Clear();
    m_playerModel->Clear();
    m_ruleModel->Clear();
}

void MainWindow::ShowRefreshBusy()
{
    Command(IDM_REFRESH)->setIcon(ToolbarIcon(ToolbarImage::Stop));
    Command(IDM_REFRESH_FILTERED)->setEnabled(false);
    ClearServerViews();
}

void MainWindow::ShowRefreshIdle(bool listed)
{
    Command(IDM_REFRESH)->setIcon(ToolbarIcon(ToolbarImage::Refresh));
    EnableRefreshCommands(true);
    m_progress->setValue(0);
    if (listed) {
        m_serverList->resizeColumnToContents(SERVER_COLUMN_MOD);
        FillBuddyListView();
    }
}

void MainWindow::EnableRefreshCommands(bool enabled)
{
    Command(IDM_REFRESH)->setEnabled(enabled);
    Command(IDM_REFRESH_FILTERED)->setEnabled(enabled);
}

void MainWindow::ShowServerCount(int game, int servers)
{
    if (game < 0 || game >= MAX_GAMES || !GameTable[game].TreeItem)
        return;
    const std::string text = std::string(GameTable[game].GameName) + " (" + std::to_string(servers) + ")";
    m_treeAdapter->SetItemText(GameTable[game].TreeItem, text);
    m_treeAdapter->SetItemBold(GameTable[game].TreeItem, true);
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

void MainWindow::ShowServerDetails()
{
    std::vector<QStringList> players;
    for (const PLAYER_ROW& row : PlayerRows()) {
        players.push_back({QString::fromStdString(row.number), QString::fromLatin1(row.team.c_str()),
                           QString::fromLatin1(row.name.c_str()), QString::fromStdString(row.score),
                           QString::fromStdString(row.ping)});
    }
    m_playerModel->SetRows(std::move(players));
    std::vector<QStringList> rules;
    for (const RULE_ROW& row : RuleRows())
        rules.push_back({QString::fromLatin1(row.name.c_str()), QString::fromLatin1(row.value.c_str())});
    m_ruleModel->SetRows(std::move(rules));
}

void MainWindow::FillBuddyListView()
{
    // The buddy list arrives with its own work; the view stays as it is.
}
