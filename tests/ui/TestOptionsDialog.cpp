// The options dialog: pages switched by the tree keep their edits, OK applies
// and saves, Cancel drops, "Set default" acts at once, and the main window
// follows the dialog (first start included).
#include "ModalSteps.h"
#include "WindowTestBase.h"

#include "browse/FilterTree.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "protocol/Records.h"
#include "storage/Settings.h"
#include "ui/ControlIds.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Drives the options dialog and checks what reaches the live globals AppSettings and GameTable,
// and through them the saved settings. A test usually builds the dialog, picks a page with Select,
// edits widgets that Control finds by their number, and ends with Click on a button. Control looks
// in the shown page, so Select has to come first for a page other than the one shown on opening.
// The sandbox folder and the recorder of message boxes come from the base class. Steps for a modal
// dialog must be registered before the call that opens it, because that call blocks.
class OptionsDialogTest : public WindowTest {
protected:

    // Selects the page tree's item with `label`, as a click would.
    static void Select(OptionsDialog& dialog, const QString& label)
    {
        // The search is recursive because the games are children of "Games", and exact so that a
        // label such as "Quake 4" cannot match by a part of its text.
        const auto items = dialog.PageTree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        // A failed ASSERT leaves this helper but not the test, which then goes on with the page
        // that was shown before.
        ASSERT_EQ(items.size(), 1) << label.toStdString();
        dialog.PageTree()->setCurrentItem(items.front());
    }

    template <typename Widget>
    static Widget* Control(OptionsDialog& dialog, int number)
    {
        // The object name is the control number in decimal. findChild filters by class too, so a
        // wrong Widget type gives null even when the number exists on the page.
        auto* widget = dialog.ShownPage()->findChild<Widget*>(QString::number(number));
        // EXPECT and not ASSERT, since ASSERT needs a void function. A miss is recorded with its
        // number and the null still goes back to the caller.
        EXPECT_NE(widget, nullptr) << number;
        return widget;
    }

    static void Click(OptionsDialog& dialog, const char* button)
    {
        // Unlike Control this searches the whole dialog: "1", "2" and "1002" are the names the
        // tests use for OK, Cancel and "Set default". click() runs the connected slots before it
        // returns, so results can be checked on the next line.
        dialog.findChild<QPushButton*>(button)->click();
    }
};

} // namespace

TEST_F(OptionsDialogTest, PageTreeListsThePagesAndTheGamesUnderGames)
{
    OptionsDialog dialog(nullptr);
    QTreeWidget* tree = dialog.PageTree();
    ASSERT_EQ(tree->topLevelItemCount(), 6);
    QStringList labels;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        labels << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(labels, QStringList({"General", "Minimizer", "TeamSpeak & Vent", "Transparancy", "Network", "Games"}));
    QTreeWidgetItem* games = tree->topLevelItem(5);
    // One child for each slot of the game table. The number stored under UserRole is not the
    // child's position: child 3 carries 9.
    ASSERT_EQ(games->childCount(), MAX_GAMES);
    EXPECT_EQ(games->child(3)->text(0), "Quake 4");
    EXPECT_EQ(games->child(3)->data(0, Qt::UserRole).toInt(), 9);
    EXPECT_TRUE(games->isExpanded());
    // Filling the tree must not select anything. The first page is therefore shown by the dialog
    // itself and not as an answer to a selection.
    EXPECT_EQ(tree->currentItem(), nullptr);
    // With nothing selected the first page shows.
    EXPECT_EQ(dialog.ShownPage()->Item(), OPTIONS_GENERAL);
    EXPECT_NE(dialog.ShownPage()->findChild<QCheckBox*>("1008"), nullptr);
}

TEST_F(OptionsDialogTest, EditsSurvivePageChangesAndOkAppliesAndSavesThem)
{
    OptionsDialog dialog(nullptr);
    // No Select is needed here: General is the page shown on opening.
    Control<QCheckBox>(dialog, 1008)->setChecked(true); // Auto Start

    Select(dialog, "Network");
    Control<QLineEdit>(dialog, 1020)->setText("1500");
    Control<QSlider>(dialog, 1061)->setValue(77);
    // The label follows the slider at once, while the live setting waits for OK.
    EXPECT_EQ(Control<QLabel>(dialog, 32897)->text(), "77");
    auto* pause = dialog.ShownPage()->findChild<QSpinBox*>("scanPause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->value(), 100);
    pause->setValue(5000); // the scan's limit holds
    EXPECT_EQ(pause->value(), 1000);
    pause->setValue(250);
    auto* engine = dialog.ShownPage()->findChild<QComboBox*>("scanEngine");
    auto* inFlight = dialog.ShownPage()->findChild<QSpinBox*>("scanInFlight");
    auto* rate = dialog.ShownPage()->findChild<QSpinBox*>("scanRate");
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(inFlight, nullptr);
    ASSERT_NE(rate, nullptr);
    // The starting values are checked before the edits, so that the checks after OK cannot pass on
    // values that were there already: 1 becomes 0, 4000 becomes 20000 and 2000 becomes 700.
    EXPECT_EQ(engine->currentIndex(), 1);
    EXPECT_EQ(inFlight->value(), 4000);
    EXPECT_EQ(rate->value(), 2000);
    engine->setCurrentIndex(0);
    inFlight->setValue(50000); // held to the range config.xml is read with
    EXPECT_EQ(inFlight->value(), 20000);
    // The lower end of the range: 5 is raised to 10. The 700 set next lies inside the range and
    // differs from both the start value and the limit, so finding it after OK shows that the last
    // edit was taken.
    rate->setValue(5);
    EXPECT_EQ(rate->value(), 10);
    rate->setValue(700);

    Select(dialog, "Games"); // a folder: the Network page stays
    EXPECT_EQ(dialog.ShownPage()->Item(), OPTIONS_NETWORK);

    Select(dialog, "Quake 4");
    EXPECT_EQ(Control<QGroupBox>(dialog, 1050)->title(),
              QString("Executable path for %1").arg(GameTable[GAME_Q4].GameName));
    Control<QCheckBox>(dialog, 1053)->setChecked(true);
    Control<QLineEdit>(dialog, 1014)->setText("/opt/quake4/quake4.x86");
    Control<QLineEdit>(dialog, 1007)->setText("27650x"); // letters end the number
    // An emptied number field reads as 0, which shows below as Protocol 0.
    Control<QLineEdit>(dialog, 1013)->setText("");

    Select(dialog, "Minimizer");
    Control<QLineEdit>(dialog, 1018)->setText("q");
    Control<QComboBox>(dialog, 1017)->setCurrentIndex(1);

    Select(dialog, "General"); // left and come back: the tick is still there
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1008)->isChecked());
    EXPECT_EQ(AppSettings.AutoStart, 0); // nothing live yet

    Click(dialog, "1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(AppSettings.AutoStart, 1);
    EXPECT_TRUE(FileExists(m_sandbox.Path("home/.config/autostart/Valtorin.desktop")));
    // The one field holds thousandths of a second and is stored in two parts: 1500 / 1000 = 1 and
    // 1500 % 1000 = 500. The second setting thus counts thousandths, whatever its name says.
    EXPECT_EQ(AppSettings.SocketTimeoutSeconds, 1);
    EXPECT_EQ(AppSettings.SocketTimeoutUseconds, 500);
    EXPECT_EQ(AppSettings.MaxScanThreads, 77);
    EXPECT_EQ(AppSettings.ScanPause, 250);
    EXPECT_EQ(AppSettings.ScanEngine, 0);
    EXPECT_EQ(AppSettings.ScanInFlight, 20000);
    EXPECT_EQ(AppSettings.ScanRate, 700);
    // The typed "q" is stored as a capital letter.
    EXPECT_EQ(AppSettings.MinimizeKey, 'Q');
    // The stored number is not the list index: entry 1 of the box gives 2.
    EXPECT_EQ(AppSettings.ModKey, 2);
    EXPECT_EQ(GameTable[GAME_Q4].Active, 1);
    EXPECT_STREQ(GameTable[GAME_Q4].Path, "/opt/quake4/quake4.x86");
    EXPECT_EQ(GameTable[GAME_Q4].MasterServerPort, 27650);
    EXPECT_EQ(GameTable[GAME_Q4].Protocol, 0);

    // Saved: a fresh load reads the same values, and the page shows 1500 again.
    SetDefaultSettings();
    // The defaults have just overwritten the values in memory, so what the next lines find must
    // have come from the file. 0 means the load worked.
    ASSERT_EQ(LoadSettings(), 0);
    EXPECT_EQ(AppSettings.SocketTimeoutUseconds, 500);
    EXPECT_STREQ(GameTable[GAME_Q4].Path, "/opt/quake4/quake4.x86");
    OptionsDialog again(nullptr);
    Select(again, "Network");
    // The new dialog joins the two stored parts again: 1 * 1000 + 500 = 1500.
    EXPECT_EQ(Control<QLineEdit>(again, 1020)->text(), "1500");
    EXPECT_TRUE(m_boxes.shown.empty()); // the minimizer stayed off: no hotkey tried
}

TEST_F(OptionsDialogTest, TransparencySliderHasItsMostSeeThroughEndUnderMax)
{
    OptionsDialog dialog(nullptr);
    dialog.show();
    // Geometry and mouse positions mean something only after the window has been laid out and
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Select(dialog, "Transparancy");
    QSlider* slider = Control<QSlider>(dialog, 1003);
    ASSERT_NE(slider, nullptr);
    QLabel* max = nullptr;
    // Keeps the last label whose text is "Max" and stays null when there is none, which the check
    // after the loop catches.
    for (QLabel* label : dialog.ShownPage()->findChildren<QLabel*>())
        max = label->text() == "Max" ? label : max;
    ASSERT_NE(max, nullptr);
    // y grows downward, so a bottom edge smaller than the slider's top edge means the label lies
    // above the slider.
    ASSERT_LT(max->geometry().bottom(), slider->geometry().top()); // "Max" labels the top end

    // A click near an end moves the opacity toward that end's value; Up moves toward "Max".
    struct Case {
        const char* what;
        std::function<void()> act;
        bool lessOpaque;
    };
    // The clicks land 4 pixels inside either end, where they still hit the widget. "Up" and "Down"
    // go through the keyboard, because both ways must agree on which end is which.
    const Case cases[] = {
        {"click at the top", [&] { QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 4)); }, true},
        {"click at the bottom",
         [&] { QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() - 4)); },
         false},
        {"Up", [&] { QTest::keyClick(slider, Qt::Key_Up); }, true},
        {"Down", [&] { QTest::keyClick(slider, Qt::Key_Down); }, false},
    };
    for (const Case& c : cases) {
        // Each case starts again from 65, which leaves room in both directions and keeps one
        // case's move out of the next.
        slider->setValue(65);
        c.act();
        if (c.lessOpaque)
            EXPECT_LT(slider->value(), 65) << c.what;
        else
            EXPECT_GT(slider->value(), 65) << c.what;
    }
}

TEST_F(OptionsDialogTest, BrowsingForAGameOffersEveryFileFirst)
{
    OptionsDialog dialog(nullptr);
    Select(dialog, "Quake 4");
    QString filter;
    // Registered before the click: the file dialog runs its own event loop inside click(), so a
    // step set up afterwards would come too late.
    WhenModalOpen<QFileDialog>([&](QFileDialog& files) {
        filter = files.selectedNameFilter();
        files.reject();
    });
    // Returns once the step has rejected the file dialog, so the filter is filled in by the next
    // line.
    Control<QPushButton>(dialog, 1015)->click();
    EXPECT_EQ(filter, "All (*)"); // a native program has no ".exe"
}

TEST_F(OptionsDialogTest, GamePageShowsWhereTheGameWasFound)
{
    // The blank in the folder name checks that a found path is carried whole.
    const std::string bin = m_sandbox.Path("games bin");
    std::filesystem::create_directories(bin);
    WriteWholeFile(bin + "/ioquake3", "#!/bin/sh\n");
    // The execute permission makes the written script count as a program.
    std::filesystem::permissions(bin + "/ioquake3", std::filesystem::perms::owner_all);
    // PATH holds just this folder, so games installed on the machine cannot change the result. The
    // table is filled again afterwards because the search has to see the new PATH.
    m_sandbox.SetEnv("PATH", bin);
    InitGameTable();

    OptionsDialog dialog(nullptr);
    Select(dialog, "Quake 3");
    EXPECT_EQ(Control<QLineEdit>(dialog, 1014)->text().toStdString(), bin + "/ioquake3");
    auto* found = dialog.ShownPage()->findChild<QLabel*>("gameFoundAt");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text().toStdString(), "on PATH: " + bin + "/ioquake3");
    Select(dialog, "Quake 4");
    // Looked up again and not reused: the label must come from the page now shown.
    EXPECT_EQ(dialog.ShownPage()->findChild<QLabel*>("gameFoundAt")->text(), "Not found installed");
}

TEST_F(OptionsDialogTest, CancelDropsTheEdits)
{
    OptionsDialog dialog(nullptr);
    Select(dialog, "Transparancy");
    Control<QSlider>(dialog, 1003)->setValue(40);
    // 40 on the slider means an opacity of about 0.4. The bound of 0.45 leaves room for rounding
    // in the window system.
    EXPECT_LT(dialog.windowOpacity(), 0.45); // previewed on the dialog
    Click(dialog, "2");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(AppSettings.Transparancy, 100);
    // Cancel must not write the file either, not even with unchanged values.
    EXPECT_FALSE(FileExists(m_sandbox.UserDir() + "config.xml"));
}

TEST_F(OptionsDialogTest, SetDefaultActsAtOnceAndSurvivesCancel)
{
    // Both values are moved away from their defaults first, or a button that did nothing would
    // pass.
    AppSettings.MaxScanThreads = 5;
    CopyText(GameTable[GAME_Q3].Cmd, "+set fs_game cpma");
    OptionsDialog dialog(nullptr);
    Select(dialog, "Network");
    EXPECT_EQ(Control<QSlider>(dialog, 1061)->value(), 5);
    Click(dialog, "1002");
    EXPECT_EQ(AppSettings.MaxScanThreads, 32);
    EXPECT_EQ(Control<QSlider>(dialog, 1061)->value(), 32); // the page shows the defaults
    Click(dialog, "2");
    EXPECT_EQ(AppSettings.MaxScanThreads, 32);
    // The defaults reach the game table as well, though the Network page was the one on view.
    EXPECT_STREQ(GameTable[GAME_Q3].Cmd, "");
}

TEST_F(OptionsDialogTest, AHotkeyThatCannotBeTakenIsReportedAndTheSettingsStillApply)
{
    OptionsDialog dialog(nullptr);
    Select(dialog, "Minimizer");
    Control<QCheckBox>(dialog, 1009)->setChecked(true);
    Click(dialog, "1");
    // No X11 display here: the grab fails.
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].caption, "Hotkey error");
    EXPECT_EQ(m_boxes.shown[0].text, "Couldn't register hotkey!");
    EXPECT_EQ(AppSettings.MinimizeEnable, 1);
    EXPECT_TRUE(FileExists(m_sandbox.UserDir() + "config.xml"));
}

TEST_F(OptionsDialogTest, FirstStartLeadsToTheDialogAndTheTickedGameAppears)
{
    InstallShippedFilterTree();
    // With this game off no game is active, which is what makes the first start ask its question.
    GameTable[GAME_Q3].Active = 0;
    m_boxes.Answer(MsgAnswer::Yes);
    bool ticked = false;
    WhenModalOpen<OptionsDialog>([&](OptionsDialog& dialog) {
        Select(dialog, "Quake 4");
        Control<QCheckBox>(dialog, 1053)->setChecked(true);
        ticked = true;
        Click(dialog, "1");
    });
    m_window = std::make_unique<MainWindow>(false);
    EXPECT_TRUE(m_boxes.shown.empty()); // the window first, then the question
    m_window->show();
    // The wait turns the event loop, and the question, the dialog and the step above all run
    // inside it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 5000));
    // ticked is set before OK is clicked. One more turn lets work that was posted while the dialog
    // closed finish before the status line is read.
    QApplication::processEvents();
    EXPECT_TRUE(m_window->StatusField()->text().contains("press Refresh (F5)"))
        << m_window->StatusField()->text().toStdString();

    EXPECT_EQ(GameTable[GAME_Q4].Active, 1);
    EXPECT_EQ(g_currentGame, GAME_Q4);
    ASSERT_NE(GameTable[GAME_Q4].TreeItem, nullptr); // its node is in the tree now
    // A game that is not active has no node, and its pointer stays null.
    EXPECT_EQ(GameTable[GAME_Q3].TreeItem, nullptr);
    ASSERT_EQ(m_boxes.shown.size(), 1u); // asked once; a game is active now
}
