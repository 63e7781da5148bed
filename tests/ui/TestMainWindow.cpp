// The main window built as the program builds it: layout by the formulas,
// splitter drags, view toggles, transparency, the no-active-game question,
// minimising, exiting during a refresh, and a refresh filling the list.
#include "ModalSteps.h"
#include "WindowTestBase.h"

#include "browse/FilterTree.h"
#include "browse/MainLayout.h"
#include "browse/ServerCells.h"
#include "browse/VisibleList.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "protocol/Records.h"
#include "scan/RefreshFlags.h"
#include "storage/Settings.h"
#include "support/OddFiles.h"
#include "tools/sim/SimProcess.h"
#include "ui/AddServerDialog.h"
#include "ui/ClientArea.h"
#include "ui/ControlIds.h"
#include "ui/FontScale.h"
#include "ui/IconList.h"
#include "ui/MainWindow.h"
#include "ui/MapPreviewView.h"
#include "ui/OptionsDialog.h"
#include "ui/TextTableModel.h"
#include "ui/WindowLayoutFile.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace {

// Adds to the common window fixture the cleanup of the refresh state, a way to restart the window,
// and a conversion from layout rectangles to Qt's.
class MainWindowTest : public WindowTest {
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        // The flag and the event outlive the window. A test that fakes a running refresh and fails
        // halfway would otherwise leave the next test with a refresh that does not end.
        bRefreshRunning.store(false);
        CloseEvent().Set();
    }

    // A new window as the next run builds it (the layout file is read, nothing resized).
    MainWindow& Reopen()
    {
        // Callers reset m_window first: make_unique builds the new window before the assignment
        // destroys an old one, so two would exist side by side for a moment. The reference
        // returned is good until the next reset.
        m_window = std::make_unique<MainWindow>(false);
        m_window->ShowAtStart();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::processEvents();
        return *m_window;
    }

    static QRect Rect(const LayoutRect& r) { return QRect(r.x, r.y, r.width, r.height); }
};

// Notes the sort arrow each section of `header` is drawn with, while it lives.
class SortArrowRecorder : public QProxyStyle {
public:
    // setStyle does not take ownership, so the recorder has to be destroyed before the header it
    // watches. The tests get this by keeping it in a local variable while the fixture owns the
    // window.
    explicit SortArrowRecorder(QHeaderView* header) : m_header(header) { header->setStyle(this); }
    ~SortArrowRecorder() override { m_header->setStyle(nullptr); }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        // The cast gives null for an option of another type. Whatever is noted, the call still
        // goes on to the base class, so the header looks as it does without the recorder.
        if (element == CE_Header && header)
            m_arrows[header->section] = header->sortIndicator;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // The arrows of a fresh paint.
    std::map<int, QStyleOptionHeader::SortIndicator> Paint()
    {
        // Emptied first so that an arrow from an earlier paint cannot pass for a current one.
        // grab() paints at once, and a section that was not painted has no entry, which is why the
        // tests check count() before at().
        m_arrows.clear();
        m_header->viewport()->grab();
        return m_arrows;
    }

private:
    QHeaderView* m_header;
    mutable std::map<int, QStyleOptionHeader::SortIndicator> m_arrows;
};

} // namespace

TEST_F(MainWindowTest, ChildrenSitWhereTheLayoutFormulasPutThem)
{
    MainWindow& window = Open();
    ClientArea* client = window.Client();
    // The server list's default height depends on the rule list's font (checked below).
    LayoutState defaults = InitViews(client->width(), client->height(), LAYOUT_RULE_LIST_HEIGHT, client->Metrics());
    // The expected layout borrows this one height from the live window, so the comparison below
    // says nothing about it. The other values come from the formulas, with the window's own
    // metrics.
    defaults.serverListHeight = client->State().serverListHeight;
    const MainLayout expected =
        LayoutMainWindow(client->width(), client->height(), defaults, ViewSwitches{}, client->Metrics());
    EXPECT_EQ(window.ServerList()->geometry(), Rect(expected.serverList));
    EXPECT_EQ(window.Progress()->geometry(), Rect(expected.progressBar));
    EXPECT_EQ(window.windowTitle(), "Valtorin v5.54");
    EXPECT_TRUE(m_boxes.shown.empty()); // a game is active: no question
}

TEST_F(MainWindowTest, RuleListShowsSixRowsAtTheDefaultSize)
{
    MainWindow& window = Open();
    window.resize(1000, 700);
    QApplication::processEvents();
    std::vector<QStringList> rules;
    // Twelve rows are more than the six asked for, and the long values put the list under its
    // worst case: a horizontal scroll bar, for example, would take its height from the viewport.
    for (int i = 0; i < 12; ++i)
        rules.push_back({QString("sv_rule%1").arg(i), "a value wider than the column is"});
    window.RuleModel()->SetRows(rules);
    QApplication::processEvents();
    QTreeView* list = window.RuleList();
    ASSERT_TRUE(list->isVisible());
    // Rows count from 0, so the sixth is index 5. contains() needs the whole rectangle inside the
    // viewport, so a row cut off at the lower edge fails.
    const QRect sixth = list->visualRect(window.RuleModel()->index(5, 0));
    EXPECT_TRUE(list->viewport()->rect().contains(sixth))
        << "sixth row at " << sixth.y() << "+" << sixth.height() << ", viewport "
        << list->viewport()->height();
}

TEST_F(MainWindowTest, PanesHiddenByATooSmallWindowComeBackWhenItGrows)
{
    MainWindow& window = Open();
    const QSize normal = window.size();
    QWidget* panes[] = {window.PlayerList(), window.RuleList(), window.MapPreview(), window.BuddyList()};
    window.resize(420, 180);
    QApplication::processEvents();
    // Without a pane really hidden here, finding them visible after growing would prove nothing.
    ASSERT_FALSE(window.RuleList()->isVisible()); // no room left under the server list

    window.resize(normal);
    QApplication::processEvents();
    for (QWidget* pane : panes)
        EXPECT_TRUE(pane->isVisible()) << pane->metaObject()->className();

    // Maximised keeps the splitters where the small window pulled them.
    window.resize(420, 180);
    QApplication::processEvents();
    // The second way to grow skips the normal size: the window goes straight from 420 by 180 to
    // maximised, starting again from the splitters as the small size left them.
    window.showMaximized();
    QApplication::processEvents();
    for (QWidget* pane : panes)
        EXPECT_TRUE(pane->isVisible()) << pane->metaObject()->className();
}

TEST_F(MainWindowTest, LowerListColumnsGrowWithAWiderFont)
{
    const QFont normal = QApplication::font();
    QFont wide = normal;
    wide.setPixelSize(24);
    // The wide font is the application's only while the window is built, since the column widths
    // are chosen then. It is put back before the checks so that it does not reach later tests.
    QApplication::setFont(wide);
    MainWindow& window = Open();
    QApplication::setFont(normal);
    struct Case {
        const char* name;
        QTreeView* list;
        int widestDesigned;
    };
    const Case cases[] = {
        {"players", window.PlayerList(), 150},
        {"rules", window.RuleList(), 175},
        {"buddies", window.BuddyList(), 100},
    };
    for (const Case& c : cases) {
        QHeaderView* header = c.list->header();
        int widest = 0;
        for (int i = 0; i < header->count(); ++i) {
            // No column may be narrower than what its header asks for, whatever its designed
            // width.
            EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << c.name << " column " << i;
            widest = std::max(widest, header->sectionSize(i));
        }
        // The designed width times one and a half, in whole pixels: the widest player column must
        // exceed 225, the widest rule column 262 and the widest buddy column 150.
        EXPECT_GT(widest, c.widestDesigned * 3 / 2) << c.name;
    }
}

TEST_F(MainWindowTest, DraggingSplittersMovesThePanesWithinTheirLimits)
{
    MainWindow& window = Open();
    ClientArea* client = window.Client();
    const int h = client->height();

    // The bar under the server list, released far below the bottom limit.
    const LayoutRect bar = client->SplitterRects()[SPLITTER_SERVER_LIST];
    // Two pixels below the bar's top edge, so the press lands on the bar and starts a drag instead
    // of hitting a pane.
    const QPoint grab(bar.x + 50, bar.y + 2);
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, grab);
    // There is no mouse move in between: the release position alone must be applied. It lies 5
    // pixels above the client's bottom edge, past the limit, so the height stops at what the
    // bottom margin and the content top leave.
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(grab.x(), h - 5));
    const LayoutMetrics metrics = client->Metrics();
    EXPECT_EQ(client->State().serverListHeight, h - metrics.bottomMargin - metrics.contentTop);
    EXPECT_EQ(window.ServerList()->height(), h - metrics.bottomMargin - metrics.contentTop);

    // The vertical bar released at the far left.
    const LayoutRect panes = client->SplitterRects()[SPLITTER_PANES];
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(panes.x + 1, panes.y + 100));
    // Released at x 10, the left width stops at its minimum of 30, and the server list then begins
    // at 34.
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(10, panes.y + 100));
    EXPECT_EQ(client->State().leftWidth, 30);
    EXPECT_EQ(window.ServerList()->x(), 34);
}

TEST_F(MainWindowTest, ViewTogglesFollowTheirCheckMarksAndSettings)
{
    MainWindow& window = Open();
    QAction* players = window.Command(IDM_VIEW_PLAYERLIST);
    QAction* rules = window.Command(IDM_VIEW_SERVER_RULES);
    ASSERT_TRUE(players && rules);
    EXPECT_TRUE(players->isChecked());

    // With both panes switched off nothing is left beneath the server list, so it takes the full
    // height down to the bottom margin. One of them switched on again halves it, rounded down.
    rules->trigger();
    players->trigger();
    EXPECT_FALSE(players->isChecked());
    EXPECT_EQ(AppSettings.PlayerListShow, 0);
    EXPECT_EQ(AppSettings.ServerRulesShow, 0);
    const int full = window.Client()->height() - window.Client()->Metrics().bottomMargin;
    EXPECT_EQ(window.ServerList()->height(), full);

    players->trigger();
    EXPECT_EQ(window.ServerList()->height(), full / 2);
}

TEST_F(MainWindowTest, TransparencyNeverGoesBelowThirtyPercent)
{
    MainWindow& window = Open();
    // The 10 is raised before it is stored, so the setting reads 30 as well. On a scale of 0 to
    // 255 that is 76.5, cut to 76, an opacity of about 0.298.
    window.SetTransparency(10);
    EXPECT_EQ(AppSettings.Transparancy, 30);
    EXPECT_NEAR(window.windowOpacity(), 76 / 255.0, 0.01);
    window.SetTransparency(100);
    // The full value is tested after the low one, which shows that the limit does not stick.
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
}

TEST_F(MainWindowTest, WithoutAnActiveGameTheUserIsAsked)
{
    // This leaves no game active, and has to happen before Open() because the question is asked
    // while the window starts.
    GameTable[GAME_Q3].Active = 0;
    // The question is answered with No, so no options dialog opens that would block the test.
    m_boxes.fallback = MsgAnswer::No;
    Open();
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].caption, "Info");
    EXPECT_EQ(m_boxes.shown[0].text,
              "You need to configure atleast one active game.\nDo you want to to configure it now?");
    // Declined, the window still needs a current game and settles on GAME_ET, although no game is
    // active.
    EXPECT_EQ(g_currentGame, GAME_ET);
}

TEST_F(MainWindowTest, MinimisingSavesListsAndSettings)
{
    MainWindow& window = Open();
    AddServer(GAME_Q3, "127.0.0.1", 27960, true);
    const std::string config = m_sandbox.UserDir() + "config.xml";
    // Deleted after the window is open, so the file found later can only have been written by the
    // minimising.
    std::filesystem::remove(config);

    window.showMinimized();
    // The window reacts to its change of state from the event loop, so the save is waited for and
    // not expected on return from showMinimized().
    ASSERT_TRUE(QTest::qWaitFor([&] { return FileExists(config); }, 3000));
    EXPECT_TRUE(window.HiddenToTray());
    EXPECT_TRUE(FileExists(m_sandbox.UserDir() + GameTable[GAME_Q3].ServerListFile));
    // No tray here: the window must stay reachable, minimised rather than hidden.
    EXPECT_TRUE(window.isVisible());

    // Open from the tray brings it back; a second Open does nothing.
    window.OnCommand(IDM_OPEN);
    EXPECT_FALSE(window.HiddenToTray());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(MainWindowTest, ExitDuringARefreshWaitsForItBeforeSaving)
{
    MainWindow& window = Open();
    AddServer(GAME_Q3, "127.0.0.1", 27961, true);
    const std::string config = m_sandbox.UserDir() + "config.xml";
    std::filesystem::remove(config);
    // No refresh thread runs here. The raised flag and the reset event together look like one that
    // is still busy, which lets the test choose the moment it ends.
    bRefreshRunning.store(true);
    CloseEvent().Reset();

    window.OnCommand(IDM_EXIT);
    EXPECT_FALSE(window.isVisible());
    // Keeps the event loop running for 400 ms, long enough for a save that does not wait to show
    // up as a file.
    QTest::qWait(400);
    EXPECT_FALSE(FileExists(config)); // still waiting for the refresh

    // The flag falls before the event is set, so whoever the event wakes already finds the refresh
    // over.
    bRefreshRunning.store(false);
    CloseEvent().Set();
    EXPECT_TRUE(QTest::qWaitFor([&] { return FileExists(config); }, 3000));
    // The file appears before the shutdown is complete. The records are counted only after this
    // flag falls, because emptying them is part of the shutdown.
    EXPECT_TRUE(QTest::qWaitFor([] { return !bStopOrShutdownInProgress.load(); }, 3000));
    EXPECT_EQ(ServerRecordCount(GAME_Q3), 0u); // saved, then emptied
}

// A stop signal under nested dialogs: every loop ends, the main one too, with
// everything saved, and the code after the options dialog goes no further
// (here it would ask for an active game over a window that is going away).
TEST_F(MainWindowTest, SessionEndUnderNestedDialogsEndsEveryLoopSaved)
{
    MainWindow& window = Open();
    GameTable[GAME_Q3].Active = 0;
    const std::string config = m_sandbox.UserDir() + "config.xml";
    std::filesystem::remove(config);

    bool innerEnded = false;
    // Builds the nesting from the inside: once the options dialog is up a second dialog opens over
    // it, and the session is ended from within that one. Three event loops are then on the stack,
    // the main one included.
    WhenModalOpen<OptionsDialog>([&](OptionsDialog& options) {
        QDialog inner(&options);
        WhenModalOpen<QDialog>([&](QDialog&) { window.EndSession(); });
        inner.exec();
        // Reached only if the inner exec() returns, which proves that the innermost loop was ended
        // too.
        innerEnded = true;
    });
    // Unlike the end, this guard is no answer to a dialog: it only keeps a hang from stalling the run.
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    // Leaves with code 1, so a run stopped by the guard also fails the check for code 0 below.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    guard.start(10000);
    // The command blocks while its dialog is open, so it is queued to run inside the main loop
    // that the session end has to stop. Called directly, it would run before exec() had started.
    QTimer::singleShot(0, &window, [&] { window.OnCommand(IDM_SETTINGS); });

    EXPECT_EQ(QApplication::exec(), 0);
    guard.stop();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(innerEnded);
    EXPECT_TRUE(window.Ended());
    EXPECT_TRUE(FileExists(config));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_boxes.shown.empty()) << m_boxes.shown.front().text;
}

namespace {

// A window refreshed against `servers` simulated Quake 3 servers (with players).
class RefreshedWindowTest : public MainWindowTest {
protected:
    // Starts the simulator, points Quake 3 at its master server, opens the window and returns once
    // the list has a row for each simulated server. A failed assertion only leaves this function,
    // so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void Refresh(int servers)
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(VLTR_BUILD_BIN_DIR "/vltr-sim",
                                {"--servers", "q3=" + std::to_string(servers), "--masters", "--seed", "4",
                                 "--lifetime", "60"},
                                &error))
            << error;
        const sim::ManifestMaster* master = m_sim.GetManifest().MasterOf(GAME_Q3);
        // The port is read through this pointer, so a manifest without a Quake 3 master has to
        // stop the test here.
        ASSERT_NE(master, nullptr);
        // The master is set to the local machine before the refresh starts, so the refresh asks
        // the simulator and no public server.
        CopyText(GameTable[GAME_Q3].MasterServer, "127.0.0.1");
        GameTable[GAME_Q3].MasterServerPort = master->port;
        AppSettings.ScanPause = 0;

        MainWindow& window = Open();
        window.OnCommand(IDM_REFRESH);
        // The start is awaited first. The flag is also false before the refresh begins, so waiting
        // only for its fall could succeed too early.
        ASSERT_TRUE(QTest::qWaitFor([] { return bRefreshRunning.load(); }, 3000));
        ASSERT_TRUE(QTest::qWaitFor([] { return !bRefreshRunning.load(); }, 20000));
        // The rows are awaited separately, because the window may still have reports to apply when
        // the flag has already fallen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.ServerList()->model()->rowCount() == servers; }, 3000));
    }

    // Reads the tool tip role, which need not be the same text as the display role that the
    // address check in the first refresh test uses.
    QString Cell(int row, int column) const
    {
        return m_window->ServerList()->model()->index(row, column).data(Qt::ToolTipRole).toString();
    }

    sim::SimProcess m_sim;
};

} // namespace

TEST_F(RefreshedWindowTest, RefreshFillsTheServerList)
{
    ASSERT_NO_FATAL_FAILURE(Refresh(40));
    MainWindow& window = *m_window;
    // The window applies what the refresh reported in the order it was reported.
    const QString done = QString("Receiving %1 servers... DONE!").arg(GameTable[GAME_Q3].GameName);
    // The final text must remain as the last one. A progress text applied after it would keep the
    // field from settling on DONE.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.StatusField()->text() == done; }, 5000))
        << window.StatusField()->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.Command(IDM_REFRESH_FILTERED)->isEnabled(); }, 5000));
    const QString address = window.ServerList()->model()->index(0, 10).data().toString();
    EXPECT_TRUE(address.startsWith("127.0.0.1:")) << address.toStdString();
    // Every row shows what its server reported.
    for (int row = 0; row < 40; ++row) {
        // The simulated servers share one address, so the port identifies them: section(':', 1)
        // takes what follows the colon, and the manifest is searched by it.
        const uint16_t port = static_cast<uint16_t>(Cell(row, 10).section(':', 1).toInt());
        const sim::ManifestServer* server = m_sim.GetManifest().Find(port);
        ASSERT_NE(server, nullptr) << row;
        // A server in another state has not answered normally, so its row has no dependable player
        // count to compare.
        if (server->state != sim::ServerState::Ok)
            continue;
        // The slash belongs to the comparison: for 3 players a cell beginning "3/" matches, while
        // one beginning "30/" does not.
        EXPECT_TRUE(Cell(row, 7).startsWith(QString("%1/").arg(server->players)))
            << Cell(row, 7).toStdString() << " for " << server->players << " players";
    }
}

TEST_F(RefreshedWindowTest, HeaderClickSortsByThatColumnAndShowsTheArrow)
{
    ASSERT_NO_FATAL_FAILURE(Refresh(30));
    QHeaderView* header = m_window->ServerList()->horizontalHeader();
    const int pingColumn = 9;
    // Two clicks on the same header cover a repeated sort of one column. The direction is read
    // from the flag after each click, so the test does not depend on which comes first.
    for (int click = 0; click < 2; ++click) {
        // The position is taken in the header's viewport, 5 pixels into the section, which keeps
        // the click on this column even if the header is scrolled.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(pingColumn) + 5, header->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return header->sortIndicatorSection() == pingColumn; }, 2000));
        QApplication::processEvents();
        // Despite its name, a set flag means that the largest value comes first.
        const bool greaterFirst = ServerListSortAscending[pingColumn] != 0;
        for (int row = 1; row < 30; ++row) {
            const int before = Cell(row - 1, pingColumn).toInt();
            const int after = Cell(row, pingColumn).toInt();
            if (greaterFirst)
                EXPECT_GE(before, after) << "row " << row;
            else
                EXPECT_LE(before, after) << "row " << row;
        }
    }
}

TEST_F(RefreshedWindowTest, SelectingAServerFillsItsPlayersAndRules)
{
    ASSERT_NO_FATAL_FAILURE(Refresh(5));
    QTableView* list = m_window->ServerList();
    // The row of a server with players.
    int row = -1;
    int players = 0;
    // Stops at the first server that fits. The order of the rows is not fixed by the test, so the
    // row is looked up through its port and the manifest.
    for (int r = 0; r < 5 && row < 0; ++r) {
        const QString address = Cell(r, 10);
        const uint16_t port = static_cast<uint16_t>(address.section(':', 1).toInt());
        const sim::ManifestServer* server = m_sim.GetManifest().Find(port);
        ASSERT_NE(server, nullptr);
        // A count above zero matters: the player list starts empty, so a server without players
        // would pass without being queried.
        if (server->players > 0 && server->state == sim::ServerState::Ok) {
            row = r;
            players = server->players;
        }
    }
    ASSERT_GE(row, 0) << "no simulated server with players";
    // The rectangle of a cell is in viewport coordinates, so the click goes to the viewport and
    // not to the table itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(row, 3)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->PlayerModel()->rowCount() == players; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->RuleModel()->rowCount() > 5; }, 3000));
}

TEST_F(MainWindowTest, SearchBarAddsTheTypedAddressAsAFavourite)
{
    MainWindow& window = Open();
    window.SearchField()->setEditText("127.0.0.9:27970");
    window.OnCommand(IDC_ADD_FAVORITE_FROM_SEARCH);
    SERVER_INFO record;
    // 0x7F000009 is 127.0.0.9. The record is looked up without waiting, so storing it and the
    // first failed query must be finished when the command returns. Only the status text may
    // follow later.
    ASSERT_TRUE(StoredServer(0x7F000009, 27970, record));
    EXPECT_EQ(record.bFavorite, 1);
    EXPECT_EQ(record.cFailures, 1); // queried at once; nothing answers there
    const QString expected = QString("Added IP 127.0.0.9:27970 into %1 favorite serverlist.")
                                 .arg(GameTable[GAME_Q3].GameName);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.StatusField()->text() == expected; }, 2000))
        << window.StatusField()->text().toStdString();
}

TEST_F(MainWindowTest, PastingIntoTheSearchFieldSearchesAtOnce)
{
    MainWindow& window = Open();
    AddServer(GAME_Q3, "127.0.0.10", 27960, false);
    AddServer(GAME_Q3, "127.0.0.11", 27960, false);
    // The two addresses differ in their last digit alone, so a single remaining row shows that the
    // whole pasted text was searched for.
    QApplication::clipboard()->setText("127.0.0.11");
    window.SearchField()->lineEdit()->setFocus();
    QTest::keySequence(window.SearchField()->lineEdit(), QKeySequence::Paste);
    // The text must be there exactly once: a paste handled both by the window and by the field
    // would double it.
    EXPECT_EQ(window.SearchField()->currentText(), "127.0.0.11");
    EXPECT_TRUE(window.Command(IDC_FIND)->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.ServerList()->model()->rowCount() == 1; }, 2000));
}

TEST_F(MainWindowTest, SearchBarButtonsStayInPlaceWhileFindComesAndGoes)
{
    MainWindow& window = Open();
    auto* bar = window.findChild<QToolBar*>("searchBar");
    ASSERT_NE(bar, nullptr);
    QToolButton* find = nullptr;
    // The tool bar makes its own button for an action, so the button is found through the action
    // it carries.
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->defaultAction() == window.Command(IDC_FIND))
            find = button;
    ASSERT_NE(find, nullptr);
    // Collects the field first, then the add and the connect button, so index 0 is the left
    // neighbour of Find and index 1 the right one. Events are processed first because the tool bar
    // arranges its contents from the event loop.
    auto placesOfTheOthers = [&] {
        QApplication::processEvents();
        QList<QRect> places{window.SearchField()->geometry()};
        for (WindowCommand command : {IDC_ADD_FAVORITE_FROM_SEARCH, IDC_QUICK_CONNECT})
            places << bar->widgetForAction(window.Command(command))->geometry();
        return places;
    };
    const QList<QRect> before = placesOfTheOthers();
    // Find has to be hidden at the start, or equal places before and after would not show that its
    // room is kept free.
    ASSERT_FALSE(find->isVisible());

    window.SearchField()->setEditText("127.0.0.1");
    EXPECT_EQ(placesOfTheOthers(), before);
    EXPECT_TRUE(find->isVisible());
    // The place kept for it is where it shows, not on top of a neighbour.
    EXPECT_LE(find->mapTo(bar, QPoint(find->width(), 0)).x(), before[1].left());
    EXPECT_GE(find->mapTo(bar, QPoint(0, 0)).x(), before[0].right());

    window.SearchField()->setEditText("");
    EXPECT_EQ(placesOfTheOthers(), before);
    EXPECT_FALSE(find->isVisible());
}

TEST_F(MainWindowTest, BackFromTheTrayTheSearchFieldAndTheListAgree)
{
    MainWindow& window = Open();
    AddServer(GAME_Q3, "127.0.0.10", 27960, false);
    AddServer(GAME_Q3, "127.0.0.11", 27960, false);
    window.SearchField()->setEditText("127.0.0.11");
    // The list must really be narrowed to one row first, otherwise the two rows expected at the
    // end would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ServerList()->model()->rowCount() == 1; }, 2000));

    window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.HiddenToTray(); }, 3000));
    window.OnCommand(IDM_OPEN);
    // The whole list is shown again, and nothing in the field says otherwise.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.ServerList()->model()->rowCount() == 2; }, 2000));
    EXPECT_EQ(window.SearchField()->currentText(), "");
    EXPECT_FALSE(window.Command(IDC_FIND)->isVisible());
}

TEST_F(MainWindowTest, ShippedFilterTreeDrivesViewsAndFilters)
{
    // The tree's file has to be in place before Open(), because the window builds its filter tree
    // from it.
    InstallShippedFilterTree();
    AddServer(GAME_Q3, "127.0.0.1", 27960, true);
    MainWindow& window = Open();
    auto* q3Node = static_cast<QTreeWidgetItem*>(GameTable[GAME_Q3].TreeItem);
    ASSERT_NE(q3Node, nullptr);
    EXPECT_EQ(GameTable[GAME_ET].TreeItem, nullptr); // inactive games are not shown

    auto click = [&](QTreeWidgetItem* item) {
        QTreeWidget* tree = window.FilterTree();
        // An item outside the visible part has a rectangle outside the viewport, and the click
        // would miss it, so it is scrolled into view first.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(item).center());
    };
    // Gives the first Quake 3 item with this action and type, or null if the tree has none. The
    // game has to match too, since the same filter can appear under several games.
    auto itemOf = [](int32_t action, int32_t type) -> QTreeWidgetItem* {
        for (const TREE_ITEM_RECORD& record : TheFilterTree().Records()) {
            if (record.action == action && record.type == type && record.game == GAME_Q3)
                return static_cast<QTreeWidgetItem*>(record.handle);
        }
        return nullptr;
    };

    // A view item sets the game's view mode; the game node sets it back.
    QTreeWidgetItem* favourites = nullptr;
    // Searched by action and game alone, since the type does not matter for a view item.
    for (const TREE_ITEM_RECORD& record : TheFilterTree().Records()) {
        if (record.action == TREE_ACTION_VIEW_FAVOURITES_OPEN && record.game == GAME_Q3)
            favourites = static_cast<QTreeWidgetItem*>(record.handle);
    }
    ASSERT_NE(favourites, nullptr);
    click(favourites);
    EXPECT_EQ(GameTable[GAME_Q3].ViewFlags, 1);
    // Clicking the game node must undo the view mode, so the favourites click before it is what
    // gives this check its meaning.
    click(q3Node);
    EXPECT_EQ(GameTable[GAME_Q3].ViewFlags, 0);
    EXPECT_FALSE(bRefreshRunning.load()); // the game has servers: no refresh

    // "Hide empty" (type 8) switches the game's filter on and off.
    QTreeWidgetItem* hideEmpty = itemOf(TREE_ACTION_GAME_FILTER, 8);
    ASSERT_NE(hideEmpty, nullptr);
    click(hideEmpty);
    EXPECT_EQ(GameTable[GAME_Q3].FilterHideEmpty, 1);
    click(hideEmpty);
    EXPECT_EQ(GameTable[GAME_Q3].FilterHideEmpty, 0);
}

TEST_F(MainWindowTest, NoSortArrowOnTheEmptyFirstColumnAtStart)
{
    MainWindow& window = Open();
    QHeaderView* header = window.ServerList()->horizontalHeader();
    SortArrowRecorder recorder(header);
    const auto arrows = recorder.Paint();
    // Makes sure that the first column was painted at all: at() throws for a missing entry, and a
    // missing entry is not the same as no arrow.
    ASSERT_EQ(arrows.count(0), 1u);
    EXPECT_EQ(arrows.at(0), QStyleOptionHeader::None);
}

TEST_F(MainWindowTest, SortArrowPointsUpWhenTheColumnsFlagIsSet)
{
    MainWindow& window = Open();
    QHeaderView* header = window.ServerList()->horizontalHeader();
    SortArrowRecorder recorder(header);
    // Both directions are set in turn on one window, so an arrow that ignored the flag would fail
    // one of them. Qt draws SortUp for a descending order, which fits a flag that puts the greater
    // values first.
    for (const auto& [flag, arrow] : {std::pair{true, QStyleOptionHeader::SortUp},
                                      std::pair{false, QStyleOptionHeader::SortDown}}) {
        window.SetSortArrow(SERVER_COLUMN_GAME_TYPE, flag);
        const auto arrows = recorder.Paint();
        ASSERT_EQ(arrows.count(SERVER_COLUMN_GAME_TYPE), 1u);
        EXPECT_EQ(arrows.at(SERVER_COLUMN_GAME_TYPE), arrow) << "flag " << flag;
    }
}

TEST_F(MainWindowTest, FilterTreeLabelsAreRenamedByAClickOnTheSelectedLabelOrF2)
{
    InstallShippedFilterTree();
    MainWindow& window = Open();
    QTreeWidget* tree = window.FilterTree();
    QTreeWidgetItem* favourites = nullptr;
    for (const TREE_ITEM_RECORD& record : TheFilterTree().Records()) {
        if (record.action == TREE_ACTION_VIEW_FAVOURITES_OPEN && record.game == GAME_Q3)
            favourites = static_cast<QTreeWidgetItem*>(record.handle);
    }
    ASSERT_NE(favourites, nullptr);
    auto click = [&] {
        tree->scrollToItem(favourites);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(favourites).center());
    };
    // Waits up to 2 seconds for a visible line editor inside the tree and gives null if none
    // opens, so callers assert on the result before typing.
    auto openEditor = [&]() -> QLineEdit* {
        QLineEdit* editor = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            for (QLineEdit* open : tree->findChildren<QLineEdit*>())
                editor = open->isVisible() ? open : editor; // a closed one may linger until deleted
            return editor != nullptr;
        }, 2000);
        return shown ? editor : nullptr;
    };
    click(); // selects it
    QTest::qWait(QApplication::doubleClickInterval() + 50); // the next click is no double click

    struct Case {
        const char* how;
        std::function<void()> open;
        QString label;
    };
    // Both ways begin with the same item selected and rename it in turn, so the second case starts
    // from "Open ones" and ends with "Mine", the label the later checks expect.
    const Case cases[] = {
        {"a click on the selected label", click, "Open ones"},
        {"F2", [&] { QTest::keyClick(tree, Qt::Key_F2); }, "Mine"},
    };
    for (const Case& c : cases) {
        // The Return key of the previous case ended in an editor, so the tree gets the focus back
        // before F2 or the click is tried.
        tree->setFocus();
        c.open();
        QLineEdit* editor = openEditor();
        ASSERT_NE(editor, nullptr) << c.how;
        // Typing replaces a selection. Without it the new text could be added to the old label.
        editor->selectAll();
        QTest::keyClicks(editor, c.label);
        QTest::keyClick(editor, Qt::Key_Return); // the editor hands its text over from the event loop
        EXPECT_TRUE(QTest::qWaitFor([&] { return favourites->text(0) == c.label; }, 2000))
            << c.how << ": " << favourites->text(0).toStdString();
    }

    // An editor left with Escape renames nothing, not even at the program's next label change.
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    // A new server count makes the program change labels itself. A rename still pending from the
    // cancelled editor would show up here on the favourites item.
    window.ShowServerCount(GAME_Q3, 5);
    QApplication::processEvents();
    EXPECT_EQ(favourites->text(0), "Mine");

    // F2 after the keyboard moved on renames the item it moved to, not the one clicked.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    QTreeWidgetItem* next = tree->currentItem();
    // Confirms that the Down key moved the current item; otherwise F2 would open the same item and
    // the test would not tell the two apart.
    ASSERT_TRUE(next && next != favourites);
    QTest::keyClick(tree, Qt::Key_F2);
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Moved on");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return next->text(0) == "Moved on"; }, 2000)) << next->text(0).toStdString();
    QApplication::processEvents();
    // The item clicked earlier keeps its label, so the rename went to one item and not to both.
    EXPECT_EQ(favourites->text(0), "Mine");
}

TEST_F(MainWindowTest, ShortcutsActWhileTheServerListHasTheFocus)
{
    MainWindow& window = Open();
    struct Case {
        QKeySequence keys;
        std::function<bool(QWidget*)> isTheirDialog;
    };
    const Case cases[] = {
        {QKeySequence("Ctrl+A"), [](QWidget* w) { return qobject_cast<AddServerDialog*>(w) != nullptr; }},
        {QKeySequence("Alt+/"), [](QWidget* w) { return w->windowTitle() == "About"; }},
    };
    for (const Case& c : cases) {
        QWidget* opened = nullptr;
        // The dialog runs its own event loop, which this timer reaches from inside. It belongs to
        // one pass of the loop, so it stops before the next case begins.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The pointer is kept only to tell that something opened. It is not used
                // afterwards, because the dialog may be gone by then.
                opened = modal;
                EXPECT_TRUE(c.isTheirDialog(modal)) << c.keys.toString().toStdString();
                // A wrong dialog is closed as well, so a failed case does not hang the run. The
                // cast relies on the modal widget being a dialog.
                static_cast<QDialog*>(modal)->reject();
            }
        });
        closer.start(10);
        window.activateWindow(); // back from the previous case's dialog
        // Window shortcuts act only in the active window, so the keys are not sent before
        // activation is confirmed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The focus is the point of the test: Ctrl+A is also the key for selecting everything in
        // Qt's item views, so the list could take it before the command does.
        window.ServerList()->setFocus();
        QTest::keySequence(window.ServerList(), c.keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened != nullptr; }, 1000)) << c.keys.toString().toStdString();
    }
}

TEST_F(MainWindowTest, AboutBoxShowsTheProgramIcon)
{
    MainWindow& window = Open();
    QImage shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Until the box is up there is nothing to close, and the timer simply tries again 10 ms
        // later.
        if (!about)
            return;
        // The picture is copied out before the box is rejected, as the label does not have to
        // outlive its dialog.
        if (auto* icon = about->findChild<QLabel*>("programIcon"))
            shown = icon->pixmap().toImage();
        about->reject();
    });
    closer.start(10);
    window.OnCommand(IDM_ABOUT);
    // Checked directly after the command, which returns only when the box has closed. A null image
    // means that the label was missing or empty.
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, ProgramIcon().pixmap(shown.size()).toImage());
}

TEST_F(MainWindowTest, LayoutComesBackAfterARestartUnlessItNoLongerFitsTheScreen)
{
    MainWindow& first = Open();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // Ends 20 pixels inside the right and lower edges: on a screen of 800 by 600 at the origin
    // this is 740 by 550 at (40, 30). It fits, so the next start must accept it.
    const QRect placed(screen.left() + 40, screen.top() + 30, screen.width() - 60, screen.height() - 50);
    first.setGeometry(placed);
    QApplication::processEvents();
    LayoutState splitters = first.Client()->State();
    splitters.leftWidth += 30;
    splitters.serverListHeight -= 40;
    // State() gives access to the live state, so the changed copy is written back through it, and
    // the layout call then moves the panes to match.
    first.Client()->State() = splitters;
    first.Client()->LayoutMainWindow();
    // Noted before the width is changed, since the last part of the test compares the default
    // layout with it.
    const int defaultNameWidth = first.ServerList()->columnWidth(SERVER_COLUMN_NAME);
    first.ServerList()->setColumnWidth(SERVER_COLUMN_NAME, 301);
    first.ServerList()->setColumnWidth(SERVER_COLUMN_ADDRESS, 123);
    first.SaveLayout();
    // The first window is destroyed before the next one is built, so what comes back can only come
    // from the file.
    m_window.reset();

    MainWindow& second = Reopen();
    EXPECT_EQ(second.geometry(), placed);
    EXPECT_EQ(second.Client()->State().leftWidth, splitters.leftWidth);
    EXPECT_EQ(second.Client()->State().treeHeight, splitters.treeHeight);
    EXPECT_EQ(second.Client()->State().serverListHeight, splitters.serverListHeight);
    EXPECT_EQ(second.ServerList()->columnWidth(SERVER_COLUMN_NAME), 301);
    EXPECT_EQ(second.ServerList()->columnWidth(SERVER_COLUMN_ADDRESS), 123);
    EXPECT_FALSE(second.isMaximized());
    // A maximised window must save its normal geometry along with the maximised state. Otherwise
    // showNormal() in the next run could not return to the same place.
    second.showMaximized();
    QApplication::processEvents();
    second.SaveLayout();
    m_window.reset();
    MainWindow& maximized = Reopen();
    EXPECT_TRUE(maximized.isMaximized());
    maximized.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(maximized.geometry(), placed);
    m_window.reset();

    // Left on a screen that is no longer there: the defaults.
    const std::string file = m_sandbox.UserDir() + "layout.ini";
    std::string text = ReadWholeFile(file);
    const std::string x = "@Rect(" + std::to_string(placed.left()) + " ";
    ASSERT_NE(text.find(x), std::string::npos) << text;
    // Only the left edge in the file is changed. On a screen 800 wide at the origin, right() is
    // 799, so the window would start at x 1299, where no screen is.
    text.replace(text.find(x), x.size(), "@Rect(" + std::to_string(screen.right() + 500) + " ");
    WriteWholeFile(file, text);
    MainWindow& third = Reopen();
    EXPECT_EQ(third.size(), MainWindow::DefaultSize(third.ServerList()->font(),
                                                     QApplication::primaryScreen()->availableSize()));
    // The saved column width of 301 is dropped with the geometry: a layout that does not fit is
    // refused as a whole.
    EXPECT_EQ(third.ServerList()->columnWidth(SERVER_COLUMN_NAME), defaultNameWidth);
}

TEST_F(MainWindowTest, OddFilesInPlaceOfTheLayoutGiveTheDefaultLayoutPromptly)
{
    const std::string file = m_sandbox.UserDir() + "layout.ini";
    for (OddFile kind : kOddFiles) {
        SCOPED_TRACE(OddFileName(kind));
        ASSERT_TRUE(PlaceOddFile(file, kind));
        std::optional<WindowLayout> layout;
        {
            // The inner block limits the bounded step to the load alone, so placing the odd file
            // and checking the result do not count towards it.
            BoundedStep bounded;
            layout = LoadWindowLayout(file);
        }
        EXPECT_FALSE(layout.has_value());
    }
}

TEST_F(MainWindowTest, CountryColumnIsNarrowWithShortCountryNames)
{
    int widths[2] = {};
    // The order matters: the pass with short names comes last, so the file left behind holds the
    // narrow width that the final check must not bring back.
    for (int shortNames : {0, 1}) {
        AppSettings.ShortCountryNameEnable = shortNames;
        MainWindow& window = Open();
        // Measured where no column has to give way to the server name.
        window.FitServerColumns(QSize(3000, 1000));
        widths[shortNames] = window.ServerList()->columnWidth(SERVER_COLUMN_COUNTRY);
        m_window->setGeometry(QApplication::primaryScreen()->availableGeometry().adjusted(20, 20, -20, -20));
        m_window->SaveLayout(); // a layout that fits: the next window takes it
        m_window.reset();
    }
    EXPECT_LT(widths[1], widths[0]);
    EXPECT_GE(widths[1], 45);
    EXPECT_GE(widths[0], 115);
    // Widths kept from a run with the other setting do not hold the Country column.
    AppSettings.ShortCountryNameEnable = 0;
    // The file was last saved with short names and the setting is now off. The column must take
    // the width for long names, not the stored one.
    EXPECT_EQ(Reopen().ServerList()->columnWidth(SERVER_COLUMN_COUNTRY), widths[0]);
}

TEST_F(MainWindowTest, DefaultSizeIsTheDesignedSizeStretchedForTheFontWithinTheScreen)
{
    // Built without being shown, so the size checked is the one the constructor chose, before a
    // window system can change it.
    m_window = std::make_unique<MainWindow>(false);
    const QFont font = m_window->ServerList()->font();
    EXPECT_EQ(m_window->size(), MainWindow::DefaultSize(font, QApplication::primaryScreen()->availableSize()));
    const QSize stretched(ScaledPixels(1000, font), ScaledPixels(700, font));
    struct Case {
        QSize available;
        QSize expected;
    };
    // Width and height are limited separately: 4000 by 3000 leaves the stretched size alone, 900
    // by 600 cuts both, and 4000 by 500 cuts the height only.
    for (const Case& c : {Case{QSize(4000, 3000), stretched}, Case{QSize(900, 600), QSize(900, 600)},
                          Case{QSize(4000, 500), QSize(stretched.width(), 500)}})
        EXPECT_EQ(MainWindow::DefaultSize(font, c.available), c.expected) << c.available.width();
}

TEST_F(MainWindowTest, EveryServerListColumnAndHeaderFitAtTheDefaultSizeOnABigScreen)
{
    m_window = std::make_unique<MainWindow>(false);
    QTableView* list = m_window->ServerList();
    // As the start does on a screen the stretched size fits on.
    const QSize size = MainWindow::DefaultSize(list->font(), QSize(4000, 3000));
    m_window->resize(size);
    // The columns are fitted to the same size the window was given, so the sum below is measured
    // against the width they were made for.
    m_window->FitServerColumns(size);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QApplication::processEvents();
    // A window system may grant another size than the one asked for, and the measurements below
    // hold only for this one.
    ASSERT_EQ(m_window->size(), size);

    // Room for the vertical scroll bar a filled list shows.
    const int scrollBar = list->verticalScrollBar()->isVisible() ? 0 : list->verticalScrollBar()->sizeHint().width();
    int total = 0;
    for (int column = 0; column < list->model()->columnCount(); ++column)
        total += list->columnWidth(column);
    EXPECT_LE(total, list->viewport()->width() - scrollBar);
    // A maximum of 0 means that there is nothing to scroll sideways, which confirms the sum from
    // the list's own point of view.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);

    QHeaderView* header = list->horizontalHeader();
    const QStyle* style = header->style();
    // The text, the margins on both sides, and room for the sort arrow beside it.
    const int frame = 3 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                      style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        const QString text = list->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(list->columnWidth(column), header->fontMetrics().horizontalAdvance(text) + frame)
            << text.toStdString();
    }
    // The bar's frame (2 pixels each side) and the text's 3-pixel gap.
    EXPECT_GE(list->columnWidth(SERVER_COLUMN_PLAYERS),
              list->fontMetrics().horizontalAdvance("32/32+(0)+Bots[0]") + 7);
    EXPECT_GE(list->columnWidth(SERVER_COLUMN_ADDRESS), list->fontMetrics().horizontalAdvance("255.255.255.255:65535"));
}

TEST_F(MainWindowTest, WithALargeFontNothingOverlapsAndTheStatusLineHoldsALineOfText)
{
    m_window = std::make_unique<MainWindow>(false);
    QFont large = m_window->font();
    large.setPixelSize(24);
    // The font is set on a finished window, so the window has to adjust to the change. The test
    // with the wider lower lists sets its font before building instead.
    m_window->setFont(large);
    m_window->resize(1600, 1100);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QApplication::processEvents();
    ClientArea* client = m_window->Client();

    EXPECT_GE(m_window->StatusField()->height(), QFontMetrics(large).height());
    EXPECT_GE(m_window->Progress()->height(), QFontMetrics(large).height());
    struct Part {
        const char* name;
        QRect place;
    };
    QWidget* search = m_window->SearchField();
    const std::vector<Part> parts = {
        {"search field", QRect(search->mapTo(client, QPoint(0, 0)), search->size())},
        {"filter tree", m_window->FilterTree()->geometry()},
        {"buddy list", m_window->BuddyList()->geometry()},
        {"server list", m_window->ServerList()->geometry()},
        {"player list", m_window->PlayerList()->geometry()},
        {"rule list", m_window->RuleList()->geometry()},
        {"map preview", m_window->MapPreview()->geometry()},
        {"status field", m_window->StatusField()->geometry()},
        {"progress bar", m_window->Progress()->geometry()},
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        // A part without any area could pass the overlap check unnoticed, so it is refused first.
        EXPECT_FALSE(parts[i].place.isEmpty()) << parts[i].name;
        // Starting after i compares a pair once and no part with itself.
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i].place.intersects(parts[j].place)) << parts[i].name << " and " << parts[j].name;
    }
}
