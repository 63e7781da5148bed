// The buddy list in the window: filled from buddies.dat, saved and released
// when the window hides, rows that say where a found buddy plays, the dialog
// in both modes, the context menu, and joining a buddy's server.
#include "ModalSteps.h"
#include "WindowTestBase.h"

#include "buddies/BuddyInfo.h"
#include "buddies/BuddyList.h"
#include "buddies/MatchBuddies.h"
#include "core/Text.h"
#include "ui/BuddyDialog.h"
#include "ui/BuddyListView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class BuddyListTest : public WindowTest {
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        FreeBuddyList();
    }

    void Open()
    {
        m_window = std::make_unique<MainWindow>(false);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    QTreeWidget* View() const { return m_window->BuddyList(); }
    BuddyListView& Buddies() const { return *m_window->BuddyView(); }
    QStringList RowTexts(int row) const
    {
        const QTreeWidgetItem* item = View()->topLevelItem(row);
        return {item->text(0), item->text(1), item->text(2)};
    }
    void Select(int row) { View()->setCurrentItem(View()->topLevelItem(row)); }

    std::string BuddyFile() const { return m_sandbox.UserDir() + "buddies.dat"; }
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
    SERVER_INFO FindOnServer(const char* player, int port)
    {
        const int32_t nIndex = AddServer(GAME_Q3, "127.0.0.1", port, false);
        SERVER_INFO record;
        EXPECT_TRUE(CopyServerOut(GAME_Q3, nIndex, record));
        CopyText(record.szServerName, "^1Red ^7Room");
        std::string name = player;
        PLAYER_INFO one{};
        one.szName = name.data();
        EXPECT_EQ(MatchBuddies(&one, &record), 1);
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
    EXPECT_EQ(RowTexts(0), (QStringList{"Bob", "", ""}));

    Select(0);
    Buddies().OnCommand(IDM_BUDDY_REMOVE);
    ASSERT_EQ(View()->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(0)[0], "Jim");

    m_window->showMinimized(); // hides to the tray: saved, then released
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->HiddenToTray(); }, 3000));
    EXPECT_EQ(ReadWholeFile(BuddyFile()).size(), BUDDY_RECORD_SIZE);
    EXPECT_TRUE(BuddyRows().empty());

    m_window->OnCommand(IDM_OPEN);
    ASSERT_EQ(View()->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(0)[0], "Jim");
}

TEST_F(BuddyListTest, FoundBuddyRowSaysWhereAndJoinsThere)
{
    WriteBuddies({"Jim", "bob"});
    Open();
    FindOnServer("[XX]Bobby", 27970);
    EXPECT_EQ(RowTexts(1), (QStringList{"bob", "Red Room", "127.0.0.1:27970"}));
    EXPECT_EQ(RowTexts(0), (QStringList{"Jim", "", ""}));

    GameTable[GAME_Q3].Path[0] = '\0'; // the join stops at the game's path
    Select(1);
    Buddies().OnCommand(IDM_BUDDY_CONNECT);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].text.substr(0, 18), "Invalid game path!");
    SERVER_INFO joined;
    ASSERT_TRUE(StoredServer(0x7F000001, 27970, joined));
    EXPECT_EQ(joined.cJoinCount, 1);

    Select(0);
    Buddies().OnCommand(IDM_BUDDY_CONNECT);
    ASSERT_EQ(m_boxes.shown.size(), 2u);
    EXPECT_EQ(m_boxes.shown[1].text, "Selected buddy isn't playing\non any server!");

    View()->setCurrentItem(nullptr);
    Buddies().OnCommand(IDM_BUDDY_CONNECT);
    ASSERT_EQ(m_boxes.shown.size(), 3u);
    EXPECT_EQ(m_boxes.shown[2].text, "Please select a server\nbefore trying to connect!");
}

TEST_F(BuddyListTest, MenuOffersRowCommandsOnlyWithASelection)
{
    WriteBuddies({"Jim"});
    Open();
    View()->setCurrentItem(nullptr);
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
    WhenModalOpen<BuddyDialog>([](BuddyDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Add buddy...");
        auto* name = dialog.findChild<QLineEdit*>("1050");
        EXPECT_TRUE(name->text().isEmpty());
        QTest::keyClicks(name, "^1Bob");
        dialog.findChild<QCheckBox*>("1044")->setChecked(true);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    Buddies().OnCommand(IDM_BUDDY_ADD);
    ASSERT_EQ(BuddyRows().size(), 1u);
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
        EXPECT_EQ(name->cursorPosition(), 5);
        EXPECT_FALSE(name->hasSelectedText());
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("1044")->isChecked());
        QTest::keyClicks(name, "by");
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
    WhenModalOpen<BuddyDialog>([](BuddyDialog& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>("1050"), "zzz");
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    Buddies().OnCommand(IDM_BUDDY_EDIT);
    EXPECT_STREQ(BuddyRows()[0].buddy.szName, "^1Bobby");
}
