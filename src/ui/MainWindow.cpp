/*
 * Builds the main window, passes commands on to the engine and the helper objects, and shows what
 * the engine reports back. The constructor creates the widgets, then fills them, then applies the
 * saved layout, and later steps rely on what earlier ones made. Scan results reach the window
 * through a batcher that a timer empties, so the models change in the GUI thread and in a fixed
 * order. Commands meet in one switch, which code here also calls directly to start the update
 * check or open the settings. Ending takes two steps: the layout is saved and the window hidden at
 * once, while the event loop ends only after the engine's shutdown has called back.
 */
#include "ui/MainWindow.h"

#include "app/Shutdown.h"
#include "browse/ColumnFit.h"
#include "browse/FilterTree.h"
#include "browse/MainLayout.h"
#include "browse/PlayerList.h"
#include "browse/ServerFilter.h"
#include "browse/ServerSearch.h"
#include "browse/VisibleList.h"
#include "buddies/BuddyList.h"
#include "buddies/BuddySound.h"
#include "commands/DeleteAllServers.h"
#include "core/EngineEvents.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/MessageBox.h"
#include "core/Paths.h"
#include "core/Version.h"
#include "protocol/Records.h"
#include "scan/RefreshFlags.h"
#include "scan/RefreshPipeline.h"
#include "scan/ScanStop.h"
#include "storage/ServerListFile.h"
#include "storage/Settings.h"
#include "ui/BuddyListView.h"
#include "ui/ClientArea.h"
#include "ui/EngineBatcher.h"
#include "ui/FilterTreeAdapter.h"
#include "ui/FontScale.h"
#include "ui/Fonts.h"
#include "ui/GuiJoinUi.h"
#include "ui/IconList.h"
#include "ui/MapPreviewView.h"
#include "ui/ServerListCommands.h"
#include "ui/ServerListModel.h"
#include "ui/ShownText.h"
#include "ui/TextTableModel.h"
#include "ui/Transparency.h"
#include "ui/TrayControl.h"
#include "ui/WindowCommands.h"
#include "ui/UpdateWindowParts.h"
#include "ui/WindowEngineSink.h"
#include "update/UpdateThreads.h"
#include "ui/WindowLayoutFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// What scan workers report gathers this long before the window shows it.
constexpr int kCoalesceMs = 50;

// The players text of a full server, and what the bar draws around its text.
const char* const kWidestPlayersText = "32/32+(0)+Bots[0]";
// Plain pixels added to a measured text width; unlike the designed sizes below, this is not scaled
// with the font.
constexpr int kPlayersBarPadding = 12;
const char* const kWidestAddressText = "255.255.255.255:65535";
// The other columns give way until the server name shows this many average characters.
constexpr int kUsableNameChars = 20;
// The window's designed size in Tahoma 8 pixels.
constexpr int kDesignedWidth = 1000;
constexpr int kDesignedHeight = 700;

} // namespace

// RestoreLayout has to follow InitMainDialog, which centres the window: the other way round the
// saved position would be lost. It also overrides the column widths that OnCreate worked out.
MainWindow::MainWindow(bool trayStart)
{
    OnCreate(trayStart);
    InitMainDialog();
    RestoreLayout();
    auto* coalesce = new QTimer(this);
    connect(coalesce, &QTimer::timeout, this, &MainWindow::ApplyEngineBatch);
    coalesce->start(kCoalesceMs);
    // Waits for the event loop, so the first list is built after the constructor has returned.
    // With this window as context, the call is dropped if the window is gone by then.
    QTimer::singleShot(0, this, [] { InitilizeRedrawServerListThread(); });
}

// The body runs while the child widgets still exist: Qt deletes them in the base class destructor,
// after the unique_ptr members have gone. Whatever refers to both the window and its lists is
// therefore detached here.
MainWindow::~MainWindow()
{
    // Its event filters read this window: they go before the lists do.
    delete m_serverCommands;
    // resizeEvent tests this pointer, so it must not keep the deleted address.
    m_serverCommands = nullptr;
    // Returns once no engine thread is inside an event for this window; later
    // events find no receiver.
    AttachEngineEvents(nullptr);
    TheFilterTree().AttachView(nullptr); // its items go with the widget
    // The game table outlives the window. ShowServerCount takes a null TreeItem as "no node",
    // where a stale pointer would lead it to a deleted item.
    for (GAME_INFO& game : GameTable)
        game.TreeItem = nullptr;
}

// The order follows what needs what: the widgets come before the ClientArea that arranges them,
// the commands before the tray menu that reuses them, and the server list and its model before the
// column widths are worked out.
void MainWindow::OnCreate(bool trayStart)
{
    LogMessage(LOG_MILESTONE, "Called OnCreate...");
    InitIconResources();
    LoadCountryFlags();
    // Made before the sink, which is given a reference to it. The header declares the two in the
    // same order, so the sink is destroyed first.
    m_batcher = std::make_unique<EngineBatcher>();
    m_updates = new UpdateWindowParts(*this);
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
    m_commandHandlers = new WindowCommands(*this);
    auto* trayMenu = new QMenu(this);
    // These are the window's own actions, not copies: a changed text, icon or enabled state shows
    // wherever the action appears.
    trayMenu->addAction(Command(IDM_OPEN));
    trayMenu->addAction(Command(IDM_ABOUT));
    trayMenu->addAction(Command(IDM_EXIT));
    m_tray = new TrayControl(*this, trayMenu, trayStart);
    const QScreen* screen = QApplication::primaryScreen();
    // Without a primary screen, 1000x700 stands in as the available space, so a stretched size is
    // cut back to the designed one.
    const QSize size = DefaultSize(font, screen ? screen->availableSize() : QSize(1000, 700));
    resize(size);
    // Takes the size as an argument instead of reading the list's width, because the list has not
    // yet been laid out in a shown window.
    FitServerColumns(size);
    LogMessage(LOG_MILESTONE, "Called OnCreate... done!");
}

// Runs when the window is built and again from ShowAgain, so its steps must bear repeating: it
// clears the views and the progress bar before it loads anything.
void MainWindow::InitMainDialog()
{
    m_serverCommands->ForgetLastSelectedRow();
    ClearServerViews();
    m_progress->setValue(0);
    m_preview->ForgetMap();
    LogMessage(LOG_MILESTONE, "Initialize main dialog.");
    EnableRefreshCommands(true);
    // Every initialisation asks the update site, once the window is up.
    QTimer::singleShot(0, this, [this] { OnCommand(IDM_CHECK_FOR_UPDATES); });
    // Centres the window by subtracting its own middle from the screen's. With 1920x1040 available
    // from 0,0 and a 1000x700 window, that is (959,519) minus (499,349), so the corner goes to
    // (460,170).
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    SyncViewMenu();
    SetTransparency(AppSettings.Transparancy);
    LoadAllServerLists();
    LoadBuddyList();
    FillBuddyListView();
    // Starts from an empty selection, so nothing chosen before an earlier hide to the tray is
    // carried over.
    SetCountrySelection({});
    ReloadFilterTree(); // also rebuilds the country selection from its ticks
    // The current game may have been switched off since it was chosen, so it is kept only if it is
    // in range and active. The range test must come first, as it guards the table index.
    const int current = g_currentGame;
    if (current >= 0 && current < MAX_GAMES && GameTable[current].Active) {
        SelectGame(current);
    } else if (AnyGameActive()) {
        SelectGame(AskForActiveGame()); // the first active one, without a question
    } else {
        // The question waits for the event loop, so the window is there behind it.
        SelectGame(0);
        QTimer::singleShot(0, this, [this] {
            if (!AnyGameActive())
                AskForActiveGame();
        });
    }
    // Find comes back as soon as OnSearchTextChanged sees text in the search field.
    Command(IDC_FIND)->setVisible(false);
    Command(IDC_NEW_VERSION)->setVisible(false);
    SetStatus(8, "Initialization done.");
}

// Returns the lowest active index without asking. If there is none it asks and returns 0 whatever
// the answer, so a 0 does not prove that game 0 is active; AnyGameActive tells the two cases
// apart.
int MainWindow::AskForActiveGame()
{
    for (int game = 0; game < MAX_GAMES; ++game) {
        if (GameTable[game].Active)
            return game;
    }
    const MsgAnswer answer = ShowMessageBox(
        "Info", "You need to configure atleast one active game.\nDo you want to to configure it now?",
        MsgButtons::YesNo, MsgIcon::Information);
    if (answer == MsgAnswer::Yes) {
        // Put off to the event loop, so the caller gets its return value before the settings open.
        // The table is then checked again, and the hint to pick a game appears only if one is
        // active by that time.
        QTimer::singleShot(0, this, [this] {
            OnCommand(IDM_SETTINGS);
            if (AnyGameActive())
                SetStatus(STATUS_ICON_INFO, "Now select a game in the tree on the left and press Refresh (F5).");
        });
    }
    return 0;
}

bool MainWindow::AnyGameActive()
{
    for (const GAME_INFO& game : GameTable) {
        if (game.Active)
            return true;
    }
    return false;
}

void MainWindow::SelectGame(int game)
{
    // Makes it current, empties the previous game's list and highlights its node.
    TheFilterTree().SelectGame(game);
}

void MainWindow::OnFilterTreeClicked()
{
    // One number carries two kinds of answer: values from 0 up to MAX_GAMES - 1 are game indexes,
    // and the TREE_RESULT codes for the special nodes are looked up in the map further down. A
    // result in neither group changes nothing here.
    const int result = TreeView_GetSelection2();
    if (result >= 0 && result < MAX_GAMES) {
        SetGameViewMode(result, VIEW_ALL);
        // A game without records has nothing to filter or sort, so the click starts a full
        // refresh. With records, the list is only rebuilt from what is already there.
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

// Carries the saved settings into the view switches, then into the menu ticks and the layout.
// ToggleView goes the opposite way, from the switches back to the settings.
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

// Expects one of the four commands in the map: at() throws std::out_of_range for anything else, so
// a new view command needs an entry here as well as a case in OnCommand.
void MainWindow::ToggleView(WindowCommand command)
{
    static const std::map<WindowCommand, ViewItem> kItems = {
        {IDM_VIEW_BUDDYLIST, VIEW_ITEM_BUDDYLIST},
        {IDM_VIEW_MAP_PREVIEW, VIEW_ITEM_MAP_PREVIEW},
        {IDM_VIEW_SERVER_RULES, VIEW_ITEM_SERVER_RULES},
        {IDM_VIEW_PLAYERLIST, VIEW_ITEM_PLAYERLIST},
    };
    ViewSwitches& views = m_client->Views();
    ::ToggleView(kItems.at(command), m_client->height(), views, m_client->State(), m_client->Metrics());
    // The free function has worked on the switches themselves, so the settings are copied from the
    // result and the ticks are set from it too, whatever the clicked action did to its own tick.
    AppSettings.BuddyListShow = views.buddyList;
    AppSettings.MapPreviewShow = views.mapPreview;
    AppSettings.ServerRulesShow = views.serverRules;
    AppSettings.PlayerListShow = views.playerList;
    ShowViewChecks();
    m_client->LayoutMainWindow();
}

// Changes the setting only when the opacity that was applied differs from the one asked for. A
// percentage taken as it is does not get stored here.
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
        m_commandHandlers->ShowAbout();
        break;
    case IDM_OPEN:
        m_tray->Open();
        break;
    // One button does both jobs: ShowRefreshBusy gives it the stop icon during a scan, and the
    // same command then stops that scan. F5 has its own command below, which asks for a full
    // refresh and does not stop one.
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
        // Uses at most the first 99 characters of the field; a shorter text passes whole.
        OnSearchTextChanged(m_searchField->currentText().left(99));
        break;
    case IDM_ADD_SERVER:
        m_commandHandlers->OpenAddServerDialog();
        break;
    case IDC_ADD_FAVORITE_FROM_SEARCH:
        m_commandHandlers->AddFavoriteFromSearch();
        break;
    case IDM_DELETE_ALL_SERVERS:
        if (DeleteAllServers())
            ClearPlayerAndRuleRows(); // the selected server went with the lists
        break;
    case IDM_SETTINGS:
        m_commandHandlers->OpenOptionsDialog();
        break;
    case IDC_QUICK_CONNECT:
        m_serverCommands->QuickConnect();
        break;
    case IDM_DOCUMENTATION:
        m_commandHandlers->OpenDocumentation();
        break;
    case IDM_CHECK_FOR_UPDATES:
        StartUpdateCheck();
        break;
    case IDC_NEW_VERSION:
        StartSelfUpdate();
        break;
    default:
        // Commands whose handlers come with later work (options, joining,
        // updates, ...) are accepted and do nothing yet.
        break;
    }
}

// Runs for a changed search text and for the Find command. The drop-down is emptied first in both
// cases, so entries from an earlier search do not stay beside the new text.
void MainWindow::OnSearchTextChanged(const QString& text)
{
    Command(IDC_FIND)->setVisible(!text.isEmpty());
    ClearSearchDropDown();
    if (text.isEmpty()) {
        InitilizeRedrawServerListThread(); // the filtered list comes back
        return;
    }
    // The byte array is a temporary that lives until this call returns, so the pointer must not be
    // kept beyond it. Characters outside Latin-1 do not survive the conversion.
    SearchServerList(text.toLatin1().constData());
    // Shows what is waiting in the batcher now instead of at the next timer tick, up to 50 ms
    // later.
    ApplyEngineBatch();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: the field may be half destroyed when its last events come.
    if (event->type() == QEvent::KeyPress && watched == m_searchField->lineEdit() &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        // A keyboard paste replaces the whole search text instead of inserting at the cursor.
        // Returning true swallows the key, or the line edit would paste a second time. If the
        // clipboard holds no text, the key takes its normal course.
        const QString pasted = QApplication::clipboard()->text();
        if (!pasted.isEmpty()) {
            m_searchField->setEditText(pasted); // its change notice runs the search
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ShowAgain()
{
    // The list comes back whole, so the field that narrowed it starts empty too.
    {
        // Without the blocker the emptied field would report a change and set off a list rebuild
        // of its own, before InitMainDialog has reloaded the lists. The one rebuild wanted here is
        // at the end.
        const QSignalBlocker quiet(m_searchField);
        m_searchField->setEditText(QString());
    }
    InitMainDialog();
    // Comes after InitMainDialog, which moves the window to the centre of the screen. The views
    // are then set up and laid out again for the window as it now is.
    showMaximized();
    m_client->InitViews();
    m_client->LayoutMainWindow();
    InitilizeRedrawServerListThread();
}

void MainWindow::HideToTrayAfterJoin()
{
    m_tray->HideAfterJoin();
}

bool MainWindow::HiddenToTray() const
{
    return m_tray->HiddenToTray();
}

namespace {

const char* const kLayoutFile = "layout.ini";

} // namespace

void MainWindow::SaveLayout() const
{
    WindowLayout layout;
    layout.maximized = isMaximized();
    // geometry() of a maximised window is the rectangle filling the screen. Saving the normal one
    // gives the next run a sensible size to return to when the window is un-maximised.
    layout.normalGeometry = layout.maximized ? normalGeometry() : geometry();
    layout.clientSize = m_client->size();
    layout.splitters = m_client->State();
    for (int column = 0; column < m_serverModel->columnCount(); ++column)
        layout.columnWidths.push_back(m_serverList->columnWidth(column));
    // Saved beside the widths so that RestoreLayout can tell whether the Country width was made
    // for the same kind of names.
    layout.shortCountryNames = AppSettings.ShortCountryNameEnable != 0;
    SaveWindowLayout(UserDataPath(kLayoutFile), layout);
}

// Takes the file in stages. Without a file, or with a position that fits no screen, nothing is
// changed; with the wrong number of widths, the position and splitters are still used.
void MainWindow::RestoreLayout()
{
    const std::optional<WindowLayout> layout = LoadWindowLayout(UserDataPath(kLayoutFile));
    // A screen that went away or shrank: the defaults rather than a window out of reach.
    if (!layout || !FitsOnAScreen(layout->normalGeometry))
        return;
    setGeometry(layout->normalGeometry);
    // Only remembered here; ShowAtStart acts on it, so building the window does not show it.
    m_startMaximized = layout->maximized;
    m_client->RestoreSplitters(layout->splitters, layout->clientSize);
    // Widths are matched by position alone. If the file held 10 and the model had 11 columns, they
    // could belong to the wrong ones, so the whole set is dropped and the fitted widths stay.
    if (static_cast<int>(layout->columnWidths.size()) != m_serverModel->columnCount())
        return;
    // True when the setting has changed since the save. A Country width saved with long names, for
    // example, is replaced below once short names are switched on.
    const bool countryFollowsSetting = layout->shortCountryNames != (AppSettings.ShortCountryNameEnable != 0);
    for (int column = 0; column < m_serverModel->columnCount(); ++column)
        m_serverList->setColumnWidth(column, layout->columnWidths[static_cast<size_t>(column)]);
    if (countryFollowsSetting)
        ApplyCountryColumnWidth();
}

void MainWindow::ShowAtStart()
{
    if (m_startMaximized)
        showMaximized();
    else
        show();
}

void MainWindow::ApplyCountryColumnWidth()
{
    m_serverList->setColumnWidth(SERVER_COLUMN_COUNTRY, ServerColumnWidth(SERVER_COLUMN_COUNTRY));
}

int MainWindow::ServerColumnWidth(int column) const
{
    // Indexed by column number, so the order must match the model's columns: index 3 gives 220. A
    // column outside the table gets width 0 rather than a read past its end.
    static constexpr int kDesigned[] = {20, 16, 16, 220, 55, 75, 65, 90, 115, 45, 150};
    if (column < 0 || column >= static_cast<int>(std::size(kDesigned)))
        return 0;
    int designed = kDesigned[column];
    if (column == SERVER_COLUMN_COUNTRY && AppSettings.ShortCountryNameEnable)
        designed = 45;
    int width = FittedColumnWidth(*m_serverList->horizontalHeader(), column, designed);
    if (column == SERVER_COLUMN_PLAYERS) {
        // The fullest players text, inside the bar's frame and its left gap.
        const int text = m_serverList->fontMetrics().horizontalAdvance(kWidestPlayersText);
        // A floor, not a fixed width: if the full server's text measures 110 pixels, the column
        // gets at least 122, and a wider fitted width is kept.
        width = std::max(width, text + kPlayersBarPadding);
    }
    return width;
}

// Limits the two sides separately, so the proportions can change: a stretched size of 1300x910 on
// a screen with 1280x1000 available becomes 1280x910.
QSize MainWindow::DefaultSize(const QFont& font, QSize available)
{
    return QSize(std::min(ScaledPixels(kDesignedWidth, font), available.width()),
                 std::min(ScaledPixels(kDesignedHeight, font), available.height()));
}

int MainWindow::LeastServerColumnWidth(int column) const
{
    const QHeaderView* header = m_serverList->horizontalHeader();
    const QFontMetrics metrics = m_serverList->fontMetrics();
    // The header's own size hint is the starting point, so the limits below can only raise it and
    // the heading stays readable.
    int least = header->sectionSizeHint(column);
    if (column == SERVER_COLUMN_PLAYERS)
        least = std::max(least, metrics.horizontalAdvance(kWidestPlayersText) + kPlayersBarPadding);
    if (column == SERVER_COLUMN_ADDRESS) {
        // The text and the cell's margins on both sides.
        const int margin = m_serverList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_serverList) + 1;
        least = std::max(least, metrics.horizontalAdvance(kWidestAddressText) + 2 * margin);
    }
    return least;
}

// Works out the layout for a window of the given size with the default view switches, without
// resizing anything. The views currently shown or hidden do not affect the result.
void MainWindow::FitServerColumns(QSize windowSize)
{
    // The list's width at that size, less its frame and the vertical scroll
    // bar a filled list shows.
    const MainLayout layout = ::LayoutMainWindow(windowSize.width(), windowSize.height(),
                                                 InitViews(windowSize.width(), windowSize.height()),
                                                 ViewSwitches{});
    // With a list 800 pixels wide, a 1 pixel frame and a 17 pixel scroll bar, 781 remain for the
    // columns. Leaving the scroll bar out would make the columns too wide as soon as the list
    // fills up.
    const int viewport = layout.serverList.width - 2 * m_serverList->frameWidth() -
                         m_serverList->verticalScrollBar()->sizeHint().width();
    std::vector<ColumnSpan> spans;
    for (int column = 0; column < m_serverModel->columnCount(); ++column) {
        const int least = LeastServerColumnWidth(column);
        // The others give way until the server name has a usable width.
        const int wanted = column == SERVER_COLUMN_NAME
                               ? kUsableNameChars * m_serverList->fontMetrics().averageCharWidth()
                               : ServerColumnWidth(column);
        // The wanted width is raised to the least one where it falls below it, so FitColumns gets
        // no span whose second figure is under its first. For the name, 20 characters of 6 pixels
        // ask for 120.
        spans.push_back({least, std::max(least, wanted)});
    }
    const std::vector<int> widths = FitColumns(spans, SERVER_COLUMN_NAME, viewport);
    // Relies on FitColumns returning one width per span in the same order, since the column number
    // is the index.
    for (int column = 0; column < m_serverModel->columnCount(); ++column)
        m_serverList->setColumnWidth(column, widths[static_cast<size_t>(column)]);
}

void MainWindow::RedrawServerList()
{
    m_serverModel->UpdateAllRecords();
}

void MainWindow::RepaintMapPreview()
{
    // Called once a server was made current: its map is the one to show.
    m_preview->TakeCurrentServerMap();
}

// The close button, the Exit command and EndSession all come here. Nothing has ended when it
// returns: the shutdown reports back later through the callback.
void MainWindow::ExitApplication()
{
    // A second request while the first is under way must not save the layout or start the shutdown
    // again.
    if (m_exiting)
        return;
    m_exiting = true;
    SaveLayout();
    // The callback may come after the window has been destroyed. QPointer turns null then, where a
    // captured this would dangle.
    QPointer<MainWindow> self(this);
    ::ExitApplication([self] {
        // Queues the last step to the application object, so it runs in the GUI thread whichever
        // thread the callback arrives on. The window is not used as the target because it may no
        // longer exist.
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (!self) {
                    QApplication::quit();
                    return;
                }
                // The icon goes while the window and its tray object are still there, before any
                // loop is told to end.
                self->m_tray->HideIcon();
                self->m_ended = true;
                // quit() asks the windows to close and does nothing before the
                // main loop runs (a box shown at start-up); exit() ends every
                // loop of the thread, each dialog's exec() included.
                if (self->m_endEveryLoop)
                    QApplication::exit(0);
                else
                    QApplication::quit();
            },
            Qt::QueuedConnection);
    });
    // The window disappears at once, although the shutdown may still be working.
    hide();
}

void MainWindow::EndSession()
{
    // Also when File, Exit is already under way: its end is still to come.
    m_endEveryLoop = true;
    ExitApplication();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps Qt from closing the window itself. ExitApplication hides it and
    // ends the program once the shutdown has finished.
    event->ignore();
    ExitApplication();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        // Back to the normal size: the next click on any row queries it again.
        LogMessage(LOG_MILESTONE, "Message WM_SIZE restoring.");
        // Null until OnCreate has built the helper and again once the destructor has deleted it.
        if (m_serverCommands)
            m_serverCommands->ForgetLastSelectedRow();
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Reacts only to a change that leaves the window minimised; restoring or maximising it also
    // sends this event but does not reach the tray.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        m_tray->OnMinimised();
}

void MainWindow::ShowStatus(int icon, const QString& text)
{
    m_statusField->setText(text);
    // Icon number 6 gives the warning sign, and any other number the information sign.
    const QStyle::StandardPixmap pixmap =
        icon == 6 ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    m_statusIcon->setPixmap(style()->standardIcon(pixmap).pixmap(16, 16));
}

void MainWindow::ApplyEngineBatch()
{
    // Works on a batch taken out of the batcher, so what the workers report meanwhile waits for
    // the next call. Most ticks of an idle window end at the test for an empty batch.
    const ENGINE_BATCH batch = m_batcher->Take();
    if (batch.Empty())
        return;
    if (batch.scanText)
        m_statusField->setText(QString::fromStdString(*batch.scanText));
    if (!batch.buddiesSeen.empty())
        ShowBuddiesSeen(batch.buddiesSeen);
    // Rows are brought in before changed records are redrawn, so that an update can find a row
    // that arrived in the same batch. A replaced list makes appended rows needless, just as
    // allChanged covers the single records below.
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
        // Qt shows a moving busy bar for the range 0 to 0, so a total of 0 becomes 1 and the bar
        // stays still. With 30 done of 120 it stands at a quarter.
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
    // Refresh stays enabled under its stop icon, as it is the way to end the scan. Only the
    // filtered refresh is locked until ShowRefreshIdle enables both again.
    Command(IDM_REFRESH)->setIcon(ToolbarIcon(ToolbarImage::Stop));
    Command(IDM_REFRESH_FILTERED)->setEnabled(false);
    ClearServerViews();
}

void MainWindow::ShowRefreshIdle(bool listed)
{
    Command(IDM_REFRESH)->setIcon(ToolbarIcon(ToolbarImage::Refresh));
    EnableRefreshCommands(true);
    m_progress->setValue(0);
    // Only a refresh that produced a list has new contents to measure the mod column by and to
    // fill the buddy view from.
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
    // The range is tested before the table is indexed. A game without a tree node has no place to
    // show its count.
    if (game < 0 || game >= MAX_GAMES || !GameTable[game].TreeItem)
        return;
    // Built from the game's name each time, not from the node's present text, so "Name (120)"
    // becomes "Name (95)" and counts do not pile up.
    const std::string text = std::string(GameTable[game].GameName) + " (" + std::to_string(servers) + ")";
    m_treeAdapter->SetItemText(GameTable[game].TreeItem, text);
    m_treeAdapter->SetItemBold(GameTable[game].TreeItem, true);
}

void MainWindow::SetSortArrow(int column, bool flag)
{
    // Qt draws its "ascending" indicator as a down arrow; the arrow points up
    // when the column's flag is set.
    m_serverList->horizontalHeader()->setSortIndicator(column, flag ? Qt::DescendingOrder
                                                                    : Qt::AscendingOrder);
}

void MainWindow::ClearSearchDropDown()
{
    m_searchField->hidePopup();
    // clear() empties the edit field along with the entries, so the text is kept and put back. The
    // blocker holds back the change signals, which would otherwise lead into OnSearchTextChanged
    // and from there back to this method.
    const QString text = m_searchField->currentText();
    const QSignalBlocker quiet(m_searchField);
    m_searchField->clear();
    m_searchField->setEditText(text);
}

void MainWindow::ShowServerDetails()
{
    std::vector<QStringList> players;
    for (const PLAYER_ROW& row : PlayerRows()) {
        // The cells must follow the order of the player list's columns. Team and player names are
        // read as Latin-1, in which any byte is a character; fromStdString expects UTF-8 and would
        // spoil a lone byte such as 0xE9.
        players.push_back({QString::fromStdString(row.number), QString::fromLatin1(row.team.c_str()),
                           QString::fromLatin1(row.name.c_str()), QString::fromStdString(row.score),
                           QString::fromStdString(row.ping)});
    }
    m_playerModel->SetRows(std::move(players));
    std::vector<QStringList> rules;
    for (const RULE_ROW& row : RuleRows())
        rules.push_back({QString::fromLatin1(row.name.c_str()), QString::fromLatin1(row.value.c_str())});
    // Replaces the rows as a whole, so a server without rules leaves an empty list and not the
    // previous server's rows.
    m_ruleModel->SetRows(std::move(rules));
}

void MainWindow::FillBuddyListView()
{
    m_buddyView->Fill();
}

// The buddy rows are updated whatever the setting; it only governs the notices. Three nicknames in
// one batch give three balloons and one sound.
void MainWindow::ShowBuddiesSeen(const std::vector<std::string>& nicknames)
{
    m_buddyView->ShowWhereSeen();
    if (!AppSettings.BuddyNotifyEnable)
        return;
    for (const std::string& nickname : nicknames)
        m_tray->ShowTrayBalloon("A buddy is online!", ShownText(nickname));
    PlayBuddySound(AppSettings.BuddyNotifyWavFile); // once for the whole batch
}
