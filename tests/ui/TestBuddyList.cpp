// The buddy list in the window: filled from buddies.dat, saved and released
// when the window hides, rows that say where a found buddy plays, the dialog
// in both modes, the context menu, and joining a buddy's server.
#include "FakeNotifications.h"
#include "HostileText.h"
#include "ModalSteps.h"
#include "PrivateBus.h"
#include "WindowTestBase.h"

#include "buddies/BuddyInfo.h"
#include "buddies/BuddyList.h"
#include "buddies/MatchBuddies.h"
#include "core/Text.h"
#include "ui/BuddyDialog.h"
#include "ui/BuddyListView.h"
#include "ui/PlayerListMenu.h"
#include "ui/TrayControl.h"
#include "ui/TextTableModel.h"
#include "browse/PlayerList.h"
#include "protocol/ServerDetails.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The fixture for the buddy tests. The rows are reached through free functions and not through the
// window, so TearDown frees them itself, after the base class has finished, and no test starts
// with the buddies of the one before.
class BuddyListTest : public WindowTest {
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        FreeBuddyList();
    }

    // At a size every pane fits: a small screen gives a default window too
    // small for the buddy list.
    void Open() { WindowTest::Open(); }
    QTreeWidget* View() const { return m_window->BuddyList(); }
    BuddyListView& Buddies() const { return *m_window->BuddyView(); }
    // The three columns of a row: the buddy's name, the server's name and the address. The row
    // must exist, since topLevelItem gives null beyond the end; the tests check the count or write
    // the buddies first.
    QStringList RowTexts(int row) const
    {
        const QTreeWidgetItem* item = View()->topLevelItem(row);
        return {item->text(0), item->text(1), item->text(2)};
    }
    void Select(int row) { View()->setCurrentItem(View()->topLevelItem(row)); }

    std::string BuddyFile() const { return m_sandbox.UserDir() + "buddies.dat"; }
    // The file is one record of BUDDY_RECORD_SIZE bytes after another, with no header. Fields
    // other than the name keep their defaults. Call it before Open, which fills the list from the
    // file.
    void WriteBuddies(const std::vector<std::string>& names)
    {
        std::string bytes;
        for (const std::string& name : names) {
            BUDDY_INFO buddy;
            CopyText(buddy.szName, name);
            uint8_t record[BUDDY_RECORD_SIZE];
            WriteBuddyRecord(buddy, record);
            bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        }
        WriteWholeFile(BuddyFile(), bytes);
    }

    // A stored Quake 3 server with a player called `player`, as a scan saw it.
    SERVER_INFO FindOnServer(const std::string& player, int port, const std::string& serverName = "^1Red ^7Room")
    {
        // The server gets its name in a copy of the stored record, and that copy is what
        // MatchBuddies sees.
        const int32_t nIndex = AddServer(GAME_Q3, "127.0.0.1", port, false);
        SERVER_INFO record;
        EXPECT_TRUE(CopyServerOut(GAME_Q3, nIndex, record));
        CopyText(record.szServerName, serverName);
        // szName points to writable text, so the player's name needs a string of its own that
        // lives through the call.
        std::string name = player;
        // Zeroed, so pNext is null and this is a list of one player.
        PLAYER_INFO one{};
        one.szName = name.data();
        // Expects exactly one match, so a caller must have a buddy in the list that fits `player`.
        EXPECT_EQ(MatchBuddies(&one, &record), 1);
        // The row is read only after this call has let the window take in what the match produced.
        m_window->ApplyEngineBatch();
        return record;
    }
};

} // namespace

TEST_F(BuddyListTest, WindowShowsTheSavedBuddiesAndSavesThemWhenHidden)
{
    WriteBuddies({"^1Bob", "Jim"});
    Open();
    ASSERT_EQ(View()->topLevelItemCount(), 2);
    // The colour code is left out of the row, and a buddy not found yet has an empty server and
    // address.
    EXPECT_EQ(RowTexts(0), (QStringList{"Bob", "", ""}));

    Select(0);
    Buddies().OnCommand(IDM_BUDDY_REMOVE);
    ASSERT_EQ(View()->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(0)[0], "Jim");

    m_window->showMinimized(); // hides to the tray: saved, then released
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->HiddenToTray(); }, 3000));
    // Exactly one record is left, so the removal reached the file and not just the view.
    EXPECT_EQ(ReadWholeFile(BuddyFile()).size(), BUDDY_RECORD_SIZE);
    EXPECT_TRUE(BuddyRows().empty());

    // The rows were released above, so Jim can only come back from the file.
    m_window->OnCommand(IDM_OPEN);
    ASSERT_EQ(View()->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(0)[0], "Jim");
}

TEST_F(BuddyListTest, FoundBuddyRowSaysWhereAndJoinsThere)
{
    WriteBuddies({"Jim", "bob"});
    Open();
    // The buddy "bob" is found in "[XX]Bobby": part of the name is enough and case does not count.
    // Jim matches nothing, so his row must stay empty.
    FindOnServer("[XX]Bobby", 27970);
    EXPECT_EQ(RowTexts(1), (QStringList{"bob", "Red Room", "127.0.0.1:27970"}));
    EXPECT_EQ(RowTexts(0), (QStringList{"Jim", "", ""}));

    GameTable[GAME_Q3].Path[0] = '\0'; // the join stops at the game's path
    Select(1);
    Buddies().OnCommand(IDM_BUDDY_CONNECT);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    // Only the first 18 characters are compared, the length of the expected sentence; what follows
    // it in the box is left open.
    EXPECT_EQ(m_boxes.shown[0].text.substr(0, 18), "Invalid game path!");
    SERVER_INFO joined;
    ASSERT_TRUE(StoredServer(0x7F000001, 27970, joined));
    EXPECT_EQ(joined.cJoinCount, 0) << "a game that did not start is no join";

    // A buddy without a server and no selection at all each have a message of their own. The box
    // count grows by one per attempt, which shows that each command raised exactly one.
    Select(0);
    Buddies().OnCommand(IDM_BUDDY_CONNECT);
    ASSERT_EQ(m_boxes.shown.size(), 2u);
    EXPECT_EQ(m_boxes.shown[1].text, "Selected buddy isn't playing\non any server!");

    View()->setCurrentItem(nullptr);
    Buddies().OnCommand(IDM_BUDDY_CONNECT);
    ASSERT_EQ(m_boxes.shown.size(), 3u);
    EXPECT_EQ(m_boxes.shown[2].text, "Please select a server\nbefore trying to connect!");
}

TEST_F(BuddyListTest, NamesFromServersShowAsOneHarmlessLineInTheRowAndTheNotice)
{
    PrivateBus daemon;
    ASSERT_FALSE(daemon.Address().isEmpty()) << "dbus-daemon could not be started";
    // The service and the window use two connections to the same daemon. Qt finds connections by
    // name, so with one name for both the second call would return the first connection.
    QDBusConnection service = QDBusConnection::connectToBus(daemon.Address(), "fake-service");
    FakeNotifications notices;
    // The object comes before the service name, so a caller that finds the name also finds
    // something to answer it.
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/Notifications", &notices));
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

    // A buddy's name comes from a player list too (added from it as seen);
    // the row and the notice show it alike.
    const struct {
        std::string buddy, player, server; // as received
        QString name, serverName;          // as shown
    } cases[] = {
        {"^2bob", "^3Bobby", "^1Red ^7Room", "bob", "Red Room"},
        {kHostileText, kHostileText, kHostileText, kHostileShownPlain, kHostileShownPlain},
    };
    // Buddies are written in the order of the cases, so row i, port 27980 + i and notice i all
    // belong to case i.
    std::vector<std::string> buddies;
    for (const auto& c : cases)
        buddies.push_back(c.buddy);
    WriteBuddies(buddies);
    Open();
    AppSettings.BuddyNotifyEnable = 1;
    // Set before the first match, so the notices go to the private daemon and not to the desktop
    // of whoever runs the test.
    m_window->Tray()->NotifyThrough(QDBusConnection::connectToBus(daemon.Address(), "window-notices"));

    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const int port = 27980 + i;
        FindOnServer(cases[i].player, port, cases[i].server);
        EXPECT_EQ(RowTexts(i), (QStringList{cases[i].name, cases[i].serverName,
                                            QString("127.0.0.1:%1").arg(port)}));
    }
    // Notices travel over the bus and arrive later. The wait also runs the event loop, which the
    // fake service in this same process needs to receive them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.received.size() == std::size(cases); }, 5000));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(notices.received[i].summary, "A buddy is online!");
        // The body holds the buddy's own name, not the player's: in the first case it is "bob"
        // although "Bobby" was seen.
        EXPECT_EQ(notices.received[i].body, cases[i].name);
    }
    // Qt keeps named connections for the whole process, so they are dropped here, before `daemon`
    // goes out of scope and stops the bus.
    QDBusConnection::disconnectFromBus("window-notices");
    QDBusConnection::disconnectFromBus("fake-service");
}

TEST_F(BuddyListTest, MenuOffersRowCommandsOnlyWithASelection)
{
    WriteBuddies({"Jim"});
    Open();
    View()->setCurrentItem(nullptr);
    // Takes over the menu and deletes it once the texts are read. The lists are compared whole, so
    // the order of the entries counts too.
    auto texts = [](QMenu* menu) {
        QStringList list;
        for (const QAction* action : menu->actions())
            list << action->text();
        delete menu;
        return list;
    };
    EXPECT_EQ(texts(Buddies().BuildMenu()), (QStringList{"&Add"}));
    Select(0);
    EXPECT_EQ(texts(Buddies().BuildMenu()),
              (QStringList{"&Connect", "&Remove", "Edit", "Copy &IP", "&Add"}));
}

TEST_F(BuddyListTest, DialogAddsAndEditsAndCancelChangesNothing)
{
    Open();
    // The step has to be set up before the command, because the command does not return until the
    // dialog closes. Without a waiting step the test would hang there.
    WhenModalOpen<BuddyDialog>([](BuddyDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Add buddy...");
        // The dialog's fields are found by object name: "1050" is the name, "1044" sets
        // bExactMatch and "1045" sets bExactMatchColor, as the checks on the stored buddy show.
        auto* name = dialog.findChild<QLineEdit*>("1050");
        EXPECT_TRUE(name->text().isEmpty());
        QTest::keyClicks(name, "^1Bob");
        dialog.findChild<QCheckBox*>("1044")->setChecked(true);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Buddies().OnCommand(IDM_BUDDY_ADD);
    ASSERT_EQ(BuddyRows().size(), 1u);
    // The stored name keeps its colour code; only the row below drops it.
    EXPECT_STREQ(BuddyRows()[0].buddy.szName, "^1Bob");
    EXPECT_EQ(BuddyRows()[0].buddy.bExactMatch, 1);
    EXPECT_EQ(BuddyRows()[0].buddy.bExactMatchColor, 0);
    ASSERT_EQ(View()->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(0)[0], "Bob");

    Select(0);
    WhenModalOpen<BuddyDialog>([](BuddyDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit buddy...");
        auto* name = dialog.findChild<QLineEdit*>("1050");
        EXPECT_EQ(name->text(), "^1Bob");
        // "^1Bob" has five characters, so the cursor is at the end. With nothing selected either,
        // typing "by" appends and gives "^1Bobby"; a selected text would be replaced instead.
        EXPECT_EQ(name->cursorPosition(), 5);
        EXPECT_FALSE(name->hasSelectedText());
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("1044")->isChecked());
        QTest::keyClicks(name, "by");
        // One box is cleared and the other set, so the checks below catch an edit that saves only
        // one of the two or swaps them.
        dialog.findChild<QCheckBox*>("1044")->setChecked(false);
        dialog.findChild<QCheckBox*>("1045")->setChecked(true);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Buddies().OnCommand(IDM_BUDDY_EDIT);
    ASSERT_EQ(BuddyRows().size(), 1u);
    EXPECT_STREQ(BuddyRows()[0].buddy.szName, "^1Bobby");
    EXPECT_EQ(BuddyRows()[0].buddy.bExactMatch, 0);
    EXPECT_EQ(BuddyRows()[0].buddy.bExactMatchColor, 1);
    EXPECT_EQ(RowTexts(0)[0], "Bobby");

    Select(0);
    // Text is typed before Cancel, so an unchanged name proves that the typing was thrown away.
    WhenModalOpen<BuddyDialog>([](BuddyDialog& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>("1050"), "zzz");
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    Buddies().OnCommand(IDM_BUDDY_EDIT);
    EXPECT_STREQ(BuddyRows()[0].buddy.szName, "^1Bobby");
}

namespace {

// The player list of a server just queried (nothing answers on its port).
class PlayerMenuTest : public BuddyListTest {
protected:
    // Stores a name for the server, queries it, fills the player list by hand and selects the
    // first player, since the menu commands act on the selected row.
    void ShowPlayersOf(int32_t nIndex, const std::vector<std::string>& names)
    {
        SERVER_INFO record;
        ASSERT_TRUE(CopyServerOut(GAME_Q3, nIndex, record));
        CopyText(record.szServerName, "^2Green ^7Hall"); // as its last answer named it
        ASSERT_TRUE(WriteServerBack(GAME_Q3, record));
        // A timeout of 200 microseconds: no answer can come, so a longer wait would only slow the
        // test.
        AppSettings.SocketTimeoutSeconds = 0;
        AppSettings.SocketTimeoutUseconds = 200;
        RefreshServerDetails(GAME_Q3, &record, CurrentSocketTimeoutMs());
        // The player records point into these strings, so they are kept in a member that outlives
        // this method.
        m_names = names;
        std::vector<PLAYER_INFO> players(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            players[i].szName = m_names[i].data();
            // Links the records into the list that FillPlayerList walks from its first element;
            // the last one ends it with null.
            players[i].pNext = i + 1 < names.size() ? &players[i + 1] : nullptr;
        }
        FillPlayerList(players.data());
        m_window->ShowServerDetails();
        m_window->PlayerList()->setCurrentIndex(m_window->PlayerModel()->index(0, 2));
    }
    std::vector<std::string> m_names;
};

// Takes over the menu and deletes it. No menu at all gives an empty list.
QStringList MenuTexts(QMenu* menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    delete menu;
    return texts;
}

} // namespace

TEST_F(PlayerMenuTest, AddedPlayerIsABuddySeenOnThatServerAndCanBeJoined)
{
    Open();
    // A first server on another port, so a buddy given the wrong server would show up in the
    // address and key checks below.
    AddServer(GAME_Q3, "127.0.0.1", 27990, false);
    const int32_t nIndex = AddServer(GAME_Q3, "127.0.0.1", 27991, false);
    ShowPlayersOf(nIndex, {"^1Red^7Baron", "Other"});
    m_window->PlayerMenu()->OnCommand(IDM_PLAYER_ADD_BUDDY);

    ASSERT_EQ(BuddyRows().size(), 1u);
    const BUDDY_INFO buddy = BuddyRows()[0].buddy;
    EXPECT_STREQ(buddy.szName, "^1Red^7Baron");
    EXPECT_STREQ(buddy.szAddress, "127.0.0.1:27991");
    EXPECT_STREQ(buddy.szAddedAddress, "127.0.0.1:27991");
    EXPECT_EQ(buddy.cGameIndex, GAME_Q3);
    // The key is the server's index in its game's list, as AddServer returned it.
    EXPECT_EQ(buddy.wServerKey, nIndex);
    ASSERT_EQ(View()->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(0), (QStringList{"RedBaron", "Green Hall", "127.0.0.1:27991"}));

    GameTable[GAME_Q3].Path[0] = '\0';
    Select(0);
    Buddies().OnCommand(IDM_BUDDY_CONNECT);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].text.substr(0, 18), "Invalid game path!");
    SERVER_INFO joined;
    ASSERT_TRUE(StoredServer(0x7F000001, 27991, joined));
    EXPECT_EQ(joined.cJoinCount, 0) << "a game that did not start is no join";
}

TEST_F(PlayerMenuTest, MenuFollowsTheSelectionAndTheGame)
{
    Open();
    const int32_t nIndex = AddServer(GAME_Q3, "127.0.0.1", 27990, false);
    m_window->PlayerList()->setCurrentIndex({});
    // Without a selected player there is no menu at all, rather than an empty one.
    EXPECT_EQ(m_window->PlayerMenu()->BuildMenu(), nullptr);

    ShowPlayersOf(nIndex, {"Bob"});
    const struct {
        int game;
        QStringList texts;
    } cases[] = {
        {GAME_Q3, {"&Add to buddy list", "Search player at YAWn!"}},
        {GAME_ETQW, {"&Add to buddy list", "Search player at ETQW stats!"}},
        {GAME_COD, {"&Add to buddy list"}},
    };
    for (const auto& c : cases) {
        // Only the current game changes while the same player stays selected, so a difference
        // between the menus can come only from the game.
        g_currentGame = c.game;
        EXPECT_EQ(MenuTexts(m_window->PlayerMenu()->BuildMenu()), c.texts) << c.game;
    }
}

TEST_F(PlayerMenuTest, RowWithoutItsPlayerIsRefused)
{
    Open();
    const int32_t nIndex = AddServer(GAME_Q3, "127.0.0.1", 27990, false);
    ShowPlayersOf(nIndex, {"Bob"});
    ClearPlayerAndRuleRows(); // the view still shows the old row
    m_window->PlayerMenu()->OnCommand(IDM_PLAYER_ADD_BUDDY);
    EXPECT_TRUE(BuddyRows().empty());
    // The status text may appear a little after the command, so it is waited for and not read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->StatusField()->text() == "Not a valid player!"; }, 2000));
}

TEST_F(BuddyListTest, ClickShowsTheBuddysLastServerAndHeaderFlipsTheSortFlag)
{
    WriteBuddies({"Jim", "bob"});
    Open();
    AppSettings.SocketTimeoutSeconds = 0;
    AppSettings.SocketTimeoutUseconds = 200; // nothing answers on these ports
    const SERVER_INFO seen = FindOnServer("Bob", 27975);
    ForgetCurrentServer(); // whatever an earlier test showed

    QTreeWidgetItem* unseen = View()->topLevelItem(0);
    // The click goes to the viewport because visualItemRect gives its coordinates; the view's own
    // would be off by the header and frame.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      View()->visualItemRect(unseen).center());
    SERVER_INFO current;
    EXPECT_FALSE(GetCurrentServer(current)) << "a buddy never seen has no server to show";

    QTreeWidgetItem* found = View()->topLevelItem(1);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      View()->visualItemRect(found).center());
    ASSERT_TRUE(GetCurrentServer(current));
    // Port and index together show that the click picked the very server the buddy was matched on.
    EXPECT_EQ(current.nPort, seen.nPort);
    EXPECT_EQ(current.nIndex, seen.nIndex);

    // The flag may start either way, so the test compares with the value before the click and not
    // with a fixed one.
    const int ascending = AppSettings.BuddyListSortAscending;
    // Five pixels into the second column's header: inside the section and clear of its left edge,
    // where a press could start a resize.
    QTest::mouseClick(View()->header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(View()->header()->sectionPosition(1) + 5, 5));
    EXPECT_EQ(AppSettings.BuddyListSortAscending, !ascending);
    EXPECT_EQ(RowTexts(0)[0], "Jim"); // the rows keep their order
}
