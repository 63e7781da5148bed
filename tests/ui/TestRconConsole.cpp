// The remote console offscreen against the simulator's console: the answer to
// "status" on opening, the command box's keys and history, cls, the colour
// filter, the password dialog, and the one-console rule.
#include "HostileText.h"
#include "ModalSteps.h"
#include "WindowTestBase.h"

#include "core/ServerCollection.h"
#include "core/Text.h"
#include "rcon/RconHistory.h"
#include "rcon/RconStart.h"
#include "tools/sim/SimProcess.h"
#include "ui/ControlIds.h"
#include "ui/MaskedPasswordDialog.h"
#include "ui/RconConsoleWindow.h"
#include "ui/ServerListCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// Exercises the remote console window and its password dialog against a simulator process that
// serves two Quake 3 servers. SetUp starts the simulator, ServedRecord turns one of its servers
// into a record, and OpenConsole takes the claim and shows a window for it. Tests then type with
// Enter and poll Lines in the event loop, since answers arrive later. The claim is shared by the
// whole process, so a console has to be gone before the next test, which TearDown sees to.
constexpr const char* kPassword = "console pw";

class RconConsoleTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        std::string error;
        // Two servers are served, so 0 and 1 are the indexes Served accepts. The password contains
        // a blank and is passed as one argument.
        ASSERT_TRUE(m_sim.Start(VLTR_BUILD_BIN_DIR "/vltr-sim",
                                {"--servers", "q3=2", "--rcon-password", kPassword, "--lifetime", "60"}, &error))
            << error;
    }
    void TearDown() override
    {
        // topLevelWidgets() hands out a copy of the list, so deleting a console does not disturb
        // the loop. Consoles are made without a parent and would otherwise outlive the test.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* console = qobject_cast<RconConsoleWindow*>(widget))
                delete console;
        }
        // Destroying the window must give the claim back, or the next OpenConsole would fail.
        EXPECT_FALSE(RconConsoleOpen());
        WindowTest::TearDown();
    }

    const sim::ManifestServer& Served(int i) const { return *m_sim.GetManifest().OfGame(GAME_Q3).at(i); }
    // The record starts zeroed and gets just what a console needs. The password is a parameter so
    // that a test can choose one the server refuses.
    SERVER_INFO ServedRecord(int i, const char* password) const
    {
        SERVER_INFO server{};
        CopyText(server.szAddress, Served(i).address);
        server.nPort = Served(i).port;
        server.cGameIndex = GAME_Q3;
        CopyText(server.szRconPassword, password);
        return server;
    }
    // Opens a console the way the RCON command does.
    RconConsoleWindow* OpenConsole(const SERVER_INFO& server)
    {
        // The claim comes before the window, in the order the real command uses; the window gives
        // it up when it goes.
        EXPECT_TRUE(ClaimRconConsole());
        auto* console = new RconConsoleWindow(server);
        console->show();
        return console;
    }
    // A copy of the texts from top to bottom. It does not follow later answers, so waiting code
    // calls it again each time.
    static QStringList Lines(const RconConsoleWindow& console)
    {
        QStringList lines;
        for (int i = 0; i < console.Lines()->count(); ++i)
            lines << console.Lines()->item(i)->text();
        return lines;
    }
    // Goes through the Return key and not through a direct send, so the history and the clearing
    // of the box are covered too.
    static void Enter(RconConsoleWindow& console, const QString& text)
    {
        console.CommandBox()->setText(text);
        QTest::keyClick(console.CommandBox(), Qt::Key_Return);
    }
    static std::vector<RconConsoleWindow*> Consoles()
    {
        std::vector<RconConsoleWindow*> consoles;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A console that was closed may still be in the list while it waits to be deleted, so
            // visible ones alone count.
            if (auto* console = qobject_cast<RconConsoleWindow*>(widget); console && console->isVisible())
                consoles.push_back(console);
        }
        return consoles;
    }

    sim::SimProcess m_sim;
};

} // namespace

TEST_F(RconConsoleTest, OpensWithStatusAndShowsEachCommandsAnswer)
{
    RconConsoleWindow* console = OpenConsole(ServedRecord(0, kPassword));
    EXPECT_EQ(console->windowTitle(), "RCON");
    // Nothing has been typed yet: these lines answer the "status" that the window sends by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return console->Lines()->count() >= 2; }, 3000));
    EXPECT_EQ(Lines(*console).first(), QString::fromStdString("map: " + Served(0).map));

    // The text holds one backslash, which the list treats as a line end and drops: "^1Hi\there"
    // becomes the lines "^1Hi" and "there".
    Enter(*console, "echo ^1Hi\\there");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(*console).endsWith("there"); }, 3000));
    EXPECT_TRUE(console->CommandBox()->text().isEmpty());
    EXPECT_EQ(Lines(*console).mid(Lines(*console).size() - 2), QStringList({"^1Hi", "there"}));

    // Until now the filter was off and "^1" stayed visible. With it on, "^2Yo" is listed as "Yo".
    console->ColorFilter()->setChecked(true);
    Enter(*console, "echo ^2Yo");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(*console).last() == "Yo"; }, 3000));
    Enter(*console, "unknown_here");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(*console).last() == "Unknown command"; }, 3000));
}

TEST_F(RconConsoleTest, ClsClearsTheListWithoutAsking)
{
    RconConsoleWindow* console = OpenConsole(ServedRecord(0, kPassword));
    // Waits for the opening answer first, because it would otherwise arrive after "cls" and fill
    // the list again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return console->Lines()->count() >= 2; }, 3000));
    Enter(*console, "cls");
    EXPECT_TRUE(QTest::qWaitFor([&] { return console->Lines()->count() == 0; }, 3000));
    QTest::qWait(300); // a server asked "cls" would answer "Unknown command" by now
    EXPECT_EQ(console->Lines()->count(), 0);
}

TEST_F(RconConsoleTest, HistoryKeysBrowseAndF1SendsWithoutStoring)
{
    // A wrong password is enough, as the history does not depend on the server's answer, and it
    // makes the refusal recognisable further down.
    RconConsoleWindow* console = OpenConsole(ServedRecord(0, "wrong"));
    QLineEdit* box = console->CommandBox();
    // The history belongs to the class and not to a window, so earlier tests may have moved it.
    // Positions are therefore compared with values read here and not with fixed numbers.
    RconHistory& history = RconConsoleWindow::History();
    Enter(*console, "first");
    Enter(*console, "second");
    const int written = history.WritePosition();

    // Browsing starts at the write position, one past the last entry: Up gives "second", Up again
    // "first", and two Downs lead back past "second" to the empty place.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->text(), "second");
    // The cursor goes behind the recalled text, and "second" has 6 letters.
    EXPECT_EQ(box->cursorPosition(), 6);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->text(), "first");
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), "second");
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), ""); // the write position: nothing entered there yet
    console->activateWindow();
    // A widget reports focus only while its window is the active one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(console));
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Tab); // swallowed: the focus stays
    EXPECT_TRUE(box->hasFocus());

    box->setText("echo kept");
    const int before = console->Lines()->count();
    QTest::keyClick(box, Qt::Key_F1);
    // F1 leaves the text in the box and the write position where it was, unlike Return.
    EXPECT_EQ(box->text(), "echo kept");
    EXPECT_EQ(history.WritePosition(), written);
    // Sent with the wrong password: the refusal shows it reached the server.
    EXPECT_TRUE(QTest::qWaitFor([&] { return console->Lines()->count() > before; }, 3000));
    EXPECT_EQ(Lines(*console).last(), "Bad rconpassword.");

    // "Send" stores at the browse position, even an empty box.
    const int browse = history.BrowsePosition();
    box->setText("by button");
    console->SendButton()->click();
    // The button overwrites the entry at the browse position and empties the box, but the write
    // position does not move.
    EXPECT_EQ(history.Entry(browse), "by button");
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(history.WritePosition(), written);
}

TEST_F(RconConsoleTest, QuitClosesTheConsoleAndFreesTheClaim)
{
    // QPointer turns null when the window is deleted. That can happen after click() has returned,
    // hence the wait.
    QPointer<RconConsoleWindow> console = OpenConsole(ServedRecord(0, kPassword));
    ASSERT_TRUE(RconConsoleOpen());
    console->QuitButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return console.isNull(); }, 3000));
    EXPECT_FALSE(RconConsoleOpen());
}

TEST_F(RconConsoleTest, RconCommandAsksThePasswordOpensOneConsoleAndStoresEachPassword)
{
    m_window = std::make_unique<MainWindow>(false);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    ServerListCommands& commands = *m_window->ServerCommands();
    // With no row selected the command stops at a message box and opens no password dialog.
    commands.OnListCommand(IDM_LIST_RCON);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].caption, "Info!");
    EXPECT_EQ(m_boxes.shown[0].text, "Please select a server before connecting to Remote Console!");

    for (int i = 0; i < 2; ++i)
        AddServer(GAME_Q3, Served(i).address.c_str(), Served(i).port, false);
    QTableView* list = m_window->ServerList();
    // New servers reach the table through the event loop, so the rows have to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 2; }, 3000));
    // Goes from the row to the server's index and returns a fresh copy, so each call sees what is
    // stored at that moment.
    auto recordOfRow = [](int row) {
        SERVER_INFO record{};
        EXPECT_TRUE(CopyServerOut(GAME_Q3, GetServerInfoByListIndex(row), record));
        return record;
    };

    list->setCurrentIndex(list->model()->index(0, 3));
    // The record gets a name of its own, so that the dialog's title can be traced back to the
    // selected row.
    UpdateServerRecord(GAME_Q3, GetServerInfoByListIndex(0),
                       [](SERVER_INFO& r) { CopyText(r.szServerName, "^1Red ^7Server"); });
    WhenModalOpen<MaskedPasswordDialog>([](MaskedPasswordDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "^1Red ^7Server");
        EXPECT_EQ(dialog.Field()->objectName(), "1069");
        EXPECT_EQ(dialog.Field()->echoMode(), QLineEdit::Password);
        // 10 characters of password plus 40 more make 50, which is longer than the record can
        // keep.
        dialog.Field()->setText(QString(kPassword) + QString(40, 'x'));
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // Blocks while the password dialog is open; by the time it returns the password is stored and
    // the console is up.
    commands.OnListCommand(IDM_LIST_RCON);
    // 38 characters are kept: the 10 of the password and 28 of the filler.
    const std::string typed = (std::string(kPassword) + std::string(40, 'x')).substr(0, 38);
    EXPECT_EQ(std::string(recordOfRow(0).szRconPassword), typed);
    ASSERT_EQ(Consoles().size(), 1u);
    RconConsoleWindow* console = Consoles()[0];
    // The cut password is wrong for the server: the console uses what was typed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(*console) == QStringList{"Bad rconpassword."}; }, 3000));

    // A second request while the console is open: asked, stored, no second console.
    list->setCurrentIndex(list->model()->index(1, 3));
    WhenModalOpen<MaskedPasswordDialog>([](MaskedPasswordDialog& dialog) {
        dialog.Field()->setText("second");
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    commands.OnListCommand(IDM_LIST_RCON);
    EXPECT_EQ(std::string(recordOfRow(1).szRconPassword), "second");
    EXPECT_EQ(Consoles().size(), 1u);

    // Cancel keeps the stored password.
    WhenModalOpen<MaskedPasswordDialog>([](MaskedPasswordDialog& dialog) {
        // Row 1 is still selected, so the dialog offers its stored password. It opens with the
        // text marked, and typing replaces it.
        EXPECT_TRUE(dialog.Field()->hasSelectedText());
        dialog.Field()->setText("not taken");
        dialog.reject();
    });
    commands.OnListCommand(IDM_LIST_RCON);
    EXPECT_EQ(std::string(recordOfRow(1).szRconPassword), "second");
}

TEST_F(RconConsoleTest, AnswerLinesShowWithoutControlOrDirectionCharacters)
{
    RconConsoleWindow* console = OpenConsole(ServedRecord(0, kPassword));
    ASSERT_TRUE(QTest::qWaitFor([&] { return console->Lines()->count() >= 2; }, 3000));
    // The server echoes the bytes back; the answer's own line breaks and C0
    // controls already split and vanish before the window sees a line.
    const struct {
        // The literals below are split because B and C are hex digits: written in one piece they
        // would be read as part of the escape before them.
        std::string echoed;
        QString shown;
    } cases[] = {
        {"plain words", "plain words"},
        {"A\xe2\x80\xae" "B\xc2\x85" "C", QString::fromLatin1("AB\xc2 C")},
    };
    for (const auto& c : cases) {
        // fromLatin1 makes one character of each byte. In the second case the three bytes after A
        // vanish together, 0xC2 stays as a letter and 0x85 shows as a blank.
        Enter(*console, QString::fromLatin1("echo " + c.echoed));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Lines(*console).last() == c.shown; }, 3000))
            << Lines(*console).last().toStdString();
    }
}

TEST(RconPasswordDialog, CaptionShowsTheServerNameAsOneHarmlessLine)
{
    const struct {
        std::string name;
        QString caption;
    } cases[] = {
        {"^1Red ^7Server", "^1Red ^7Server"}, // colour codes are part of what it calls itself
        {kHostileText, kHostileShown},
    };
    for (const auto& c : cases) {
        SERVER_INFO record{};
        CopyText(record.szServerName, c.name);
        // The title is set while the dialog is built, so it need not be shown and no simulator is
        // needed.
        MaskedPasswordDialog dialog(MaskedPasswordDialog::Rcon(record), record, nullptr);
        EXPECT_EQ(dialog.windowTitle(), c.caption);
    }
}
