// The commands on servers: context menus and their conditions, right click
// keeping the selection, the selection query and its last-row rule, Ctrl+C,
// favourites, the private password, quick connect, the player-limit dialog.
#include "ModalSteps.h"
#include "WindowTestBase.h"

#include "browse/FilterToggles.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/ServerCollection.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "scan/RefreshFlags.h"
#include "storage/Settings.h"
#include "ui/AddServerDialog.h"
#include "ui/ControlIds.h"
#include "ui/MainWindow.h"
#include "ui/MaskedPasswordDialog.h"
#include "ui/PlayerLimitDialog.h"
#include "ui/ServerListCommands.h"
#include "ui/ServerListModel.h"
#include "ui/TextTableModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <functional>
#include <mutex>
#include <memory>

namespace {

// A Quake 3 server that answers its first request after 300 ms, with two players.
class LoopbackResponderWithDelay {
public:
    // Binds to port 0, so the system picks a free port, and reads that port back before the thread
    // starts. Port() is therefore valid as soon as the object exists, and a request sent before
    // the thread runs waits in the socket's queue.
    LoopbackResponderWithDelay()
    {
        // CLOEXEC keeps the socket out of programs that the tests start.
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            // Without a limit on the receive, a test that sends no request would hang in the
            // destructor, which joins this thread. After 5 s the thread gives up.
            timeval wait{5, 0};
            ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
            char request[64];
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            if (::recvfrom(m_socket, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&from), &fromLength) < 0)
                return;
            // Set before the pause, so a test that sees it has about 300 ms to act while the query
            // is still waiting.
            m_requested = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // A Quake 3 answer: four 0xFF bytes, the word statusResponse, one line of rules as key
            // and value pairs, then a line per player with score, ping and name.
            const std::string reply = std::string(4, '\xFF') +
                                      "statusResponse\n\\sv_hostname\\late\\sv_maxclients\\8\n"
                                      "1 20 \"one\"\n2 30 \"two\"\n";
            ::sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            // Set after the send, so a test that sees it knows the reply has left.
            m_answered = true;
        });
    }
    // The thread must have ended before the socket is closed, because it still receives and sends
    // on it.
    ~LoopbackResponderWithDelay()
    {
        m_thread.join();
        ::close(m_socket);
    }
    uint16_t Port() const { return m_port; }
    bool Requested() const { return m_requested; }
    bool Answered() const { return m_answered; }

private:
    int m_socket = -1;
    uint16_t m_port = 0;
    // The two flags are atomic because the thread writes them while the test polls them.
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_answered{false};
    std::thread m_thread;
};

// Fixture for the commands on the server list. OpenWith has to run first, since the window it
// creates is what List and Commands reach into. Tests act either through real mouse and key events
// or by calling ServerListCommands directly, and then wait in the event loop for rows, status
// texts and query results, which arrive later. Records are read back as copies through Record.
class ServerListCommandsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // 0 s and 200 thousandths: a query of a dead port ends well inside the 3000 ms that the
        // tests wait.
        AppSettings.SocketTimeoutSeconds = 0;
        AppSettings.SocketTimeoutUseconds = 200; // nothing answers on these ports
    }

    // The window with `count` Quake 3 servers on 127.0.0.1, ports 27960 + i.
    MainWindow& OpenWith(int count)
    {
        m_window = std::make_unique<MainWindow>(false);
        // A fixed size large enough for the rows to be in view, since Click needs their place on
        // the screen.
        m_window->resize(1000, 760);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        for (int i = 0; i < count; ++i)
            AddServer(GAME_Q3, "127.0.0.1", 27960 + i, false);
        // Servers show up through the event loop. The helper returns once all rows are there, so
        // the caller can use row numbers straight away.
        EXPECT_TRUE(QTest::qWaitFor([&] { return List()->model()->rowCount() == count; }, 3000));
        return *m_window;
    }

    QTableView* List() const { return m_window->ServerList(); }
    ServerListCommands& Commands() const { return *m_window->ServerCommands(); }

    // Moves the current row through the view, with no mouse event or key release. Tests about the
    // query on selection use Click instead.
    void Select(int row)
    {
        List()->setCurrentIndex(List()->model()->index(row, 3));
    }
    void Click(int row)
    {
        // A table view takes its mouse events on the viewport, and visualRect gives positions in
        // the viewport's coordinates.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          List()->visualRect(List()->model()->index(row, 3)).center());
    }
    // Row and server index are different numbers, so the row is translated first. The result is a
    // copy: call again to see a later change.
    static SERVER_INFO Record(int row)
    {
        SERVER_INFO record;
        EXPECT_TRUE(CopyServerOut(GAME_Q3, GetServerInfoByListIndex(row), record));
        return record;
    }
    static QStringList Texts(const QMenu* menu)
    {
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        return texts;
    }
};

} // namespace

TEST_F(ServerListCommandsTest, ListMenuFollowsTheSelectionTheFavouriteAndARunningRefresh)
{
    OpenWith(2);
    // The caller owns a built menu, hence the unique_ptr. With no row selected just the entries
    // that need no server remain.
    std::unique_ptr<QMenu> bare(Commands().BuildListMenu());
    EXPECT_EQ(Texts(bare.get()), QStringList({"RCON", "&Refresh", "Network tools"}));

    Select(1);
    // Changes the stored record in place, so that the menu offers to remove the favourite and not
    // to add it.
    UpdateServerRecord(GAME_Q3, GetServerInfoByListIndex(1), [](SERVER_INFO& r) { r.bFavorite = 1; });
    std::unique_ptr<QMenu> full(Commands().BuildListMenu());
    EXPECT_EQ(Texts(full.get()),
              QStringList({"Connect", "Launch game only.", "Remove Server from favorites", "Set Private Pass",
                           "Copy &IP to text.", "Search server at YAWn!", "RCON", "&Refresh", "Network tools"}));
    EXPECT_EQ(full->defaultAction()->text(), "Connect");
    // Positions in the full menu count from 0: 5 is the web search, 6 RCON, 7 Refresh and 8 the
    // submenu of network tools.
    EXPECT_TRUE(full->actions()[6]->isEnabled());
    EXPECT_FALSE(full->defaultAction()->icon().isNull());
    EXPECT_TRUE(full->actions()[7]->isEnabled());
    QMenu* tools = full->actions()[8]->menu();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(Texts(tools), QStringList({"Ping server", "Trace route server"}));

    // Both globals are changed for the building of one menu and put back before anything is
    // checked, so a failing check cannot leave them changed. The menu fixes its words and enabled
    // states when it is built, which is why they can be read afterwards.
    bRefreshRunning.store(true);
    g_currentGame = GAME_ETQW; // the menu words follow the game on view
    std::unique_ptr<QMenu> busy(Commands().BuildListMenu());
    g_currentGame = GAME_Q3;
    bRefreshRunning.store(false);
    EXPECT_EQ(busy->actions()[5]->text(), "Search server at Splatterladder!");
    EXPECT_FALSE(busy->actions()[6]->isEnabled()); // no console while a refresh runs
    EXPECT_FALSE(busy->actions()[7]->isEnabled()); // no refresh while one runs

    std::unique_ptr<QMenu> tree(Commands().BuildTreeMenu());
    EXPECT_EQ(Texts(tree.get()),
              QStringList({QString("Find %1 internet servers.").arg(GameTable[GAME_Q3].GameName), "Launch game only.",
                           "&Add IP to Favorites", "&Modify minimum players a server must have.",
                           "&Modify maximum players a server must have."}));
}

TEST_F(ServerListCommandsTest, RightClickOnAnotherRowKeepsTheSelection)
{
    OpenWith(3);
    Select(0);
    // A press alone is enough to bring up the menu, and the call returns while the menu is open,
    // so it can be inspected as the active popup.
    QTest::mousePress(List()->viewport(), Qt::RightButton, Qt::NoModifier,
                      List()->visualRect(List()->model()->index(2, 3)).center());
    EXPECT_EQ(List()->currentIndex().row(), 0);
    QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr);
    // 9 entries mean the menu for a selected server; without a selection there would be 3.
    EXPECT_EQ(shown->actions().size(), 9); // the menu of the selected row
    shown->close();
}

TEST_F(ServerListCommandsTest, SelectingQueriesOnceUntilTheRowChangesOrTheWindowIsRestored)
{
    OpenWith(2);
    // Nothing answers on these ports, so each finished query adds one failure and cFailures counts
    // the queries. Busy has to be false as well, or the next step could start while a query is
    // still running.
    const auto failuresReach = [&](int row, int failures) {
        return QTest::qWaitFor([&] { return Record(row).cFailures == failures && !Commands().Busy(); }, 3000);
    };
    Click(0);
    EXPECT_TRUE(failuresReach(0, 1)); // queried at once; nothing answers
    // The remembered value is the server's index and not the row number, so it stays with the
    // server when the rows are sorted anew.
    EXPECT_EQ(Commands().LastSelectedServer(), m_window->ServerModel()->IndexOfRow(0));
    Click(0);
    EXPECT_FALSE(Commands().Busy()) << "the same row: not again";

    // The Down key moves the selection; its release queries the new row.
    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_TRUE(failuresReach(1, 1));
    // A release without a press: the row has not changed, so no query may start.
    QTest::keyRelease(List(), Qt::Key_Down); // the last row: nothing moved
    EXPECT_FALSE(Commands().Busy());

    m_window->resize(900, 700); // a size in the normal state forgets the row
    // Delivers the resize before the click, so that the remembered row has been dropped by then.
    QApplication::processEvents();
    Click(1);
    // The second failure on row 1 comes from the click after the resize. Row 0, checked next,
    // still has its single one.
    EXPECT_TRUE(failuresReach(1, 2));
    EXPECT_EQ(Record(0).cFailures, 1);
}

TEST_F(ServerListCommandsTest, SelectingADeadServerKeepsTheEventLoopTurning)
{
    // A server that takes requests and never answers: the query waits the
    // whole socket time-out.
    const int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // A bound socket that nobody reads swallows the request. A closed port could be refused by the
    // system at once, which would end the query early.
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    OpenWith(0);
    AddServer(GAME_Q3, "127.0.0.1", ntohs(address.sin_port), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->model()->rowCount() == 1; }, 3000));
    // Set after the window is open: one full second, longer than the 600 ms over which the loop is
    // measured.
    AppSettings.SocketTimeoutSeconds = 1;
    AppSettings.SocketTimeoutUseconds = 0;

    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer ticks;
    // Records the longest gap between two ticks. The timer fires only while the event loop turns,
    // so a query that blocked the window for 1000 ms would leave a gap of about that length.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticks.start(5);
    // Gaps are counted from here, with last at 0, so a standstill during the click itself is
    // measured too.
    clock.start();
    Click(0);
    QTest::qWait(600); // the query is still waiting for its answer
    ticks.stop();
    // Makes sure the measurement covered a waiting query: a failure counted by now would mean that
    // it had already ended.
    EXPECT_EQ(Record(0).cFailures, 0) << "the query ended early; nothing was measured";
    EXPECT_TRUE(Commands().Busy());
    // A query on the GUI thread stops it for the whole second; the margin below
    // that is for a loaded machine under a sanitizer, where timers slip by tens
    // of milliseconds (the 50 ms figure is the window benchmark's).
    EXPECT_LT(longest, 400) << "the window stood still while the query waited";
    // Lets the query run out, so that none is still under way when the socket closes and the test
    // ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Record(0).cFailures == 1 && !Commands().Busy(); }, 3000));
    ::close(silent);
}

TEST_F(ServerListCommandsTest, AnAnswerForAServerNoLongerSelectedIsDropped)
{
    // The first server answers late with players; by then another is selected.
    LoopbackResponderWithDelay late;
    OpenWith(0);
    AddServer(GAME_Q3, "127.0.0.1", late.Port(), false);
    AddServer(GAME_Q3, "127.0.0.1", 27961, false); // nothing answers there
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->model()->rowCount() == 2; }, 3000));
    // 2 s, well above the responder's delay of 300 ms. With the fixture's 200 ms the query would
    // give up before the late answer came, and the test would prove nothing.
    AppSettings.SocketTimeoutSeconds = 2;
    AppSettings.SocketTimeoutUseconds = 0;
    // The list may be in either order. The late server was added first and has index 0, so its row
    // is the one that maps to 0.
    const int lateRow = m_window->ServerModel()->IndexOfRow(0) == 0 ? 0 : 1;

    Click(lateRow);
    // The first query has to be under way before the selection changes, or there would be no late
    // answer to drop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.Requested(); }, 3000));
    Click(1 - lateRow); // while the first query waits for its answer
    // The second server stays silent, so its query takes the full 2 s; the 5 s cover both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.Answered() && !Commands().Busy(); }, 5000));
    // Gives a result that was already posted to the window time to show itself.
    QTest::qWait(100);
    // The late reply carried two players and two rules. None of them may appear beside the other
    // server.
    EXPECT_EQ(m_window->PlayerModel()->rowCount(), 0);
    EXPECT_EQ(m_window->RuleModel()->rowCount(), 0);
}

TEST_F(ServerListCommandsTest, ARowASortFilledWithAnotherServerIsQueried)
{
    OpenWith(2);
    Click(0);
    // Remembered as an index, because the row number is about to stand for another server.
    const int32_t before = m_window->ServerModel()->IndexOfRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Record(0).cFailures == 1; }, 3000));
    {
        // Does by hand what a sort does to the shared list. The inner block ends the lock before
        // ShowList runs, as a std::mutex cannot be taken twice by the same thread.
        SERVER_COLLECTION& servers = GameServers(GAME_Q3);
        std::lock_guard<std::mutex> lock(servers.lock);
        std::reverse(servers.vVisible.begin(), servers.vVisible.end());
    }
    m_window->ServerModel()->ShowList(GAME_Q3);
    const int32_t after = m_window->ServerModel()->IndexOfRow(0);
    // Two entries change places, so row 0 must now map to the other index; otherwise the click
    // below would test nothing.
    ASSERT_NE(after, before);

    Click(0); // the same row number, another server
    SERVER_INFO now;
    // Looks the server up by its index and not by its row, so the failure is known to belong to
    // the right server.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return CopyServerOut(GAME_Q3, after, now) && now.cFailures == 1; }, 3000));
    EXPECT_EQ(Commands().LastSelectedServer(), after);
}

TEST_F(ServerListCommandsTest, CopyAddressAndFavouriteAndPassword)
{
    OpenWith(2);
    QApplication::clipboard()->setText("old");
    // With no row selected this path reports in the status line, while the menu command below
    // reports in a message box with other words.
    Commands().CopySelectedAddress(); // nothing selected
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return m_window->StatusField()->text() == "Please select a server before trying to copy to clipboard!";
    }, 2000));
    Commands().OnListCommand(IDM_LIST_COPY_IP);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].text, "Please select a server\nbefore trying to copy it to clipboard!");

    Select(1);
    // The port is read from the record, as the order of the rows is not taken for granted.
    const QString address = QString("127.0.0.1:%1").arg(Record(1).nPort);
    // The copy key goes to the widget with the focus.
    List()->setFocus();
    QTest::keySequence(List(), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), address);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return m_window->StatusField()->text() == QString("IP address %1 added to clipboard!").arg(address);
    }, 2000));

    // The same command sets the mark and takes it away again.
    Commands().OnListCommand(IDM_LIST_TOGGLE_FAVORITE);
    EXPECT_EQ(Record(1).bFavorite, 1);
    Commands().OnListCommand(IDM_LIST_TOGGLE_FAVORITE);
    EXPECT_EQ(Record(1).bFavorite, 0);

    WhenModalOpen<MaskedPasswordDialog>([](MaskedPasswordDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Server Private Password");
        EXPECT_EQ(dialog.Field()->objectName(), "1004");
        EXPECT_EQ(dialog.Field()->echoMode(), QLineEdit::Password);
        // 25 characters with blanks and quotes plus 30 more make 55, more than the record can
        // keep.
        dialog.Field()->setText(QString("with blanks \"and quotes\" ") + QString(30, 'x'));
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Commands().OnListCommand(IDM_LIST_SET_PRIVATE_PASS);
    const std::string stored = Record(1).szPrivatePassword;
    // 38 characters remain: the 25 typed first and 13 of the filler. Blanks and quotes are stored
    // as typed.
    EXPECT_EQ(stored, std::string("with blanks \"and quotes\" xxxxxxxxxxxxxx").substr(0, 38));
    EXPECT_EQ(stored.size(), 38u);
}

TEST_F(ServerListCommandsTest, PrivatePasswordWithoutARowIsRefused)
{
    OpenWith(1);
    // No step for a modal dialog is registered, because the command must stop at the message box
    // before it asks for a password.
    Commands().OnListCommand(IDM_LIST_SET_PRIVATE_PASS);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].caption, "Info!");
    EXPECT_EQ(m_boxes.shown[0].text, "Please select a server before setting a private password!");
}

TEST_F(ServerListCommandsTest, QuickConnectJoinsTheTypedAddressOrReportsAnEmptyField)
{
    OpenWith(1);
    GameTable[GAME_Q3].Path[0] = '\0'; // the join ends at the missing game path

    m_window->SearchField()->setEditText("");
    m_window->OnCommand(IDC_QUICK_CONNECT);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->StatusField()->text() == "Invalid IP address!"; }, 2000));
    EXPECT_TRUE(m_boxes.shown.empty()); // no row selected: nothing joined

    m_window->SearchField()->setEditText("127.0.0.1:27999 and more text");
    m_window->OnCommand(IDC_QUICK_CONNECT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.shown.size() == 1; }, 3000));
    // The current server is set before the join fails on the missing path, so what was parsed can
    // be read here.
    const CURRENT_SERVER_TEXTS current = GetCurrentServerTexts();
    EXPECT_STREQ(current.szAddress, "127.0.0.1");
    EXPECT_EQ(current.nPort, 27999);
    EXPECT_EQ(m_boxes.shown[0].caption, "Error!");
    EXPECT_EQ(ServerRecordCount(GAME_Q3), 1u); // a typed record joins no collection

    m_window->SearchField()->setEditText("127.0.0.1");
    m_window->OnCommand(IDC_QUICK_CONNECT);
    // The box of the first join is still in the list, so the second join makes two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.shown.size() == 2; }, 3000));
    EXPECT_EQ(GetCurrentServerTexts().nPort, GameTable[GAME_Q3].DefaultPort) << "no port typed";
}

TEST_F(ServerListCommandsTest, DoubleClickJoinsTheRowAndOnlyAStartedGameCounts)
{
    OpenWith(2);
    GameTable[GAME_Q3].Path[0] = '\0';
    // Worked out once, since every event of the double click has to land on the same spot.
    const QPoint where = List()->visualRect(List()->model()->index(1, 3)).center();
    // The second press of a double click, as the window system delivers it.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    // Exactly one box: the single clicks that belong to a double click must not join as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.shown.size() == 1; }, 3000));
    EXPECT_EQ(m_boxes.shown[0].text.substr(0, 18), "Invalid game path!");
    EXPECT_EQ(Record(1).cJoinCount, 0) << "a game that did not start is not played before";

    const std::string started = m_sandbox.Path("started");
    const std::string game = m_sandbox.Path("quake3");
    // The script plays the game: the file it creates proves that it was really started.
    WriteWholeFile(game, "#!/bin/sh\ntouch '" + started + "'\n");
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    CopyText(GameTable[GAME_Q3].Path, game);
    // Row 1 is still selected from the double click, so the join goes there.
    Commands().JoinSelectedServer(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(started); }, 3000));
    // The count is raised in the course of the join, possibly after the script has left its file,
    // so it is waited for separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Record(1).cJoinCount == 1; }, 3000));
    EXPECT_EQ(Record(0).cJoinCount, 0);
}

TEST_F(ServerListCommandsTest, CancelInThePasswordDialogStartsNoGame)
{
    OpenWith(1);
    SERVER_INFO record = Record(0);
    record.bNeedPass = 1; // kept: nothing answers the refresh
    // The flag was set on a copy and counts only once the record is written back. It is what makes
    // the join ask for a password.
    ASSERT_TRUE(WriteServerBack(GAME_Q3, record));
    const std::string started = m_sandbox.Path("started");
    const std::string game = m_sandbox.Path("quake3");
    WriteWholeFile(game, "#!/bin/sh\ntouch '" + started + "'\n");
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    // A game that could start is needed here. With a missing path nothing would start anyway, and
    // the test could not tell whether Cancel had stopped it.
    CopyText(GameTable[GAME_Q3].Path, game);

    bool asked = false;
    WhenModalOpen<MaskedPasswordDialog>([&](MaskedPasswordDialog& dialog) {
        asked = true;
        // Text is entered before Cancel, so that the check on the stored password can tell a
        // dropped entry from an empty one.
        dialog.Field()->setText("typed");
        dialog.reject();
    });
    Select(0);
    Commands().JoinSelectedServer(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, 3000));
    // Time for a wrongly started script to leave its file.
    QTest::qWait(300);
    EXPECT_FALSE(std::filesystem::exists(started)) << "Cancel started the game";
    EXPECT_EQ(Record(0).cJoinCount, 0);
    EXPECT_STREQ(Record(0).szPrivatePassword, "");
    // The join was given up, so the window must still be there for the user.
    EXPECT_FALSE(m_window->HiddenToTray());
}

TEST_F(ServerListCommandsTest, PlayerLimitDialogTakesDigitsAndStoresTheNumber)
{
    OpenWith(0);
    AppSettings.NumMaxPlayers = 12;
    {
        PlayerLimitDialog dialog(m_window.get(), PLAYER_LIMIT_MAXIMUM);
        EXPECT_EQ(dialog.windowTitle(), "Set maximum value");
        EXPECT_EQ(dialog.Field()->text(), "12");
        dialog.Field()->clear();
        // Typed key by key, because setText would go round the check of single characters. "a" and
        // "-" are refused, which leaves "24".
        QTest::keyClicks(dialog.Field(), "2a4-");
        EXPECT_EQ(dialog.Field()->text(), "24");
        // The dialog was never run modally, yet the OK button alone stores the value.
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    EXPECT_EQ(AppSettings.NumMaxPlayers, 24);
    EXPECT_EQ(AppSettings.NumMaxPlayersActive, 0); // takes effect with the next click on the item

    AppSettings.NumMinPlayers = 3;
    PlayerLimitDialog minimum(m_window.get(), PLAYER_LIMIT_MINIMUM);
    EXPECT_EQ(minimum.windowTitle(), "Set minimum value");
    minimum.Field()->clear();
    // The setting held 3 before, so the 0 below must come from the empty field.
    minimum.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(AppSettings.NumMinPlayers, 0); // empty reads as 0
}

TEST_F(ServerListCommandsTest, TreeMenuAddsATypedAddressAsAFavourite)
{
    OpenWith(0);
    WhenModalOpen<AddServerDialog>([](AddServerDialog& dialog) {
        // Host and port go into the one field together, separated by a colon.
        QTest::keyClicks(dialog.findChild<QLineEdit*>(), "127.0.0.12:27965");
        dialog.findChild<QDialogButtonBox*>()->buttons().front()->click(); // OK
    });
    Commands().OnTreeCommand(IDM_TREE_ADD_IP_TO_FAVORITES);
    SERVER_INFO record;
    ASSERT_TRUE(StoredServer(0x7F00000C, 27965, record));
    EXPECT_EQ(record.bFavorite, 1);
    // Read without waiting: the query has already finished when the command returns.
    EXPECT_EQ(record.cFailures, 1) << "queried at once; nothing answers there";
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->StatusField()->text() == "Added server to Favorites!"; }, 2000));
}

TEST_F(ServerListCommandsTest, NoFavouriteNoticeAfterCancelOrWithoutAnAddress)
{
    OpenWith(0);
    QStringList shown;
    // Collects each text the status line takes on, so a notice that another text soon replaces is
    // still caught.
    QObject::connect(m_window->StatusField(), &QLineEdit::textChanged, [&](const QString& text) { shown << text; });
    struct Entry {
        const char* name;
        std::function<void()> open;
    };
    // Two ways to the same dialog, each run with all three answers, make six runs.
    const Entry entries[] = {
        {"tree menu", [&] { Commands().OnTreeCommand(IDM_TREE_ADD_IP_TO_FAVORITES); }},
        {"Ctrl+A", [&] { m_window->OnCommand(IDM_ADD_SERVER); }},
    };
    struct Answer {
        const char* name;
        std::function<void(AddServerDialog&)> step;
    };
    // The first button is OK and the last is Cancel. The third answer types a port with nothing
    // before the colon.
    const Answer answers[] = {
        {"Cancel", [](AddServerDialog& d) { d.findChild<QDialogButtonBox*>()->buttons().back()->click(); }},
        {"OK empty", [](AddServerDialog& d) { d.findChild<QDialogButtonBox*>()->buttons().front()->click(); }},
        {"OK without a host", [](AddServerDialog& d) {
             QTest::keyClicks(d.Field(), ":27960");
             d.findChild<QDialogButtonBox*>()->buttons().front()->click();
         }},
    };
    int run = 0;
    for (const Entry& entry : entries) {
        for (const Answer& answer : answers) {
            // Emptied for each run, so a text from an earlier run cannot count in this one.
            shown.clear();
            WhenModalOpen<AddServerDialog>(answer.step);
            entry.open();
            // Reported after whatever the command reported; a new text each time, or no change shows.
            const QString marker = QString("marker %1").arg(++run);
            SetStatus(STATUS_ICON_INFO, "%s", marker.toUtf8().constData());
            // Once the marker has appeared, a notice from the command would have appeared before
            // it. That makes its absence below mean something without a fixed pause.
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown.contains(marker); }, 2000));
            EXPECT_FALSE(shown.contains("Added server to Favorites!")) << entry.name << ", " << answer.name;
        }
    }
}

TEST_F(ServerListCommandsTest, WithoutABrowserTheStatusLineSaysSo)
{
    // No program on the path can open an address (and none is tried for real).
    const std::string empty = m_sandbox.Path("empty-bin");
    CreateFolderWithParents(empty + "/");
    // With PATH pointing at an empty folder no browser can be found, whatever the machine has
    // installed.
    m_sandbox.SetEnv("PATH", empty);
    m_sandbox.SetEnv("BROWSER", "");
    OpenWith(1);
    Select(0);
    // The home page and the documentation are wherever the settings say.
    CopyText(AppSettings.DocumentationAddress, "http://127.0.0.1:8080/manual.html");
    CopyText(AppSettings.HomePageAddress, "http://127.0.0.1:8080/home/");
    const QString failed = "No web browser could be started for ";
    struct Case {
        const char* what;
        std::function<void()> open;
        QString address; // empty: any
    };
    const Case cases[] = {
        {"web search", [&] { Commands().OnListCommand(IDM_LIST_WEB_SEARCH); }, ""},
        {"documentation", [&] { m_window->OnCommand(IDM_DOCUMENTATION); },
         "http://127.0.0.1:8080/manual.html"},
        {"home page",
         [&] {
             WhenModalOpen<QDialog>([](QDialog& about) {
                 // The link sits somewhere inside a label's text, so its signal is sent by hand
                 // and no spot has to be clicked. The label is recognised by the "href" in its
                 // text.
                 for (QLabel* label : about.findChildren<QLabel*>())
                     if (label->text().contains("href"))
                         emit label->linkActivated("idHomePage");
                 // Ends the modal dialog, without which the command that opened it would not
                 // return.
                 about.reject();
             });
             m_window->OnCommand(IDM_ABOUT);
         },
         "http://127.0.0.1:8080/home/"},
    };
    for (const Case& c : cases) {
        // All cases produce a text with the same beginning. Cleared first, the line cannot satisfy
        // a case with the message of the one before.
        m_window->StatusField()->clear();
        c.open();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QString text = m_window->StatusField()->text();
                // Where the case names no address the beginning of the message is enough;
                // otherwise the whole text, address included, must match.
                return c.address.isEmpty() ? text.startsWith(failed) : text == failed + c.address;
            },
            2000))
            << c.what << ": " << m_window->StatusField()->text().toStdString();
    }
}

TEST_F(ServerListCommandsTest, RowsArrivingDuringAScanKeepTheSelection)
{
    OpenWith(2);
    Select(1);
    AddServer(GAME_Q3, "127.0.0.1", 27990, false); // a server that answered meanwhile
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->model()->rowCount() == 3; }, 3000));
    // The current row and the selection are separate things in Qt, so an arriving row could
    // disturb one and leave the other. Both are checked.
    EXPECT_EQ(List()->currentIndex().row(), 1);
    EXPECT_TRUE(List()->selectionModel()->isRowSelected(1, QModelIndex()));
}

TEST_F(ServerListCommandsTest, CommandsActOnTheRowAsShownWhileANewerOrderWaits)
{
    OpenWith(3);
    // Another thread reorders the visible list; the window takes the new
    // order with the next batch. Until then a row is what it shows.
    {
        SERVER_COLLECTION& servers = GameServers(GAME_Q3);
        // The lock is held for the reversal alone. The window is deliberately not told, so its
        // rows and the shared list now disagree.
        std::lock_guard<std::mutex> lock(servers.lock);
        std::reverse(servers.vVisible.begin(), servers.vVisible.end());
    }
    const QString shown = List()->model()->index(0, 10).data().toString();
    // Row 0 still shows the server added first, although the reversed list now has it last.
    ASSERT_EQ(shown, "127.0.0.1:27960");
    Select(0);
    // Taken by way of the reversed list, row 0 would give the server on port 27962.
    Commands().CopySelectedAddress();
    EXPECT_EQ(QApplication::clipboard()->text(), shown);
    Commands().OnListCommand(IDM_LIST_TOGGLE_FAVORITE);
    SERVER_INFO first;
    // Index 0 is the server added first, whose place in the collection did not change when the
    // visible order was reversed.
    ASSERT_TRUE(CopyServerOut(GAME_Q3, 0, first));
    EXPECT_EQ(first.bFavorite, 1) << "the favourite went to another server than the one shown";
}
