// The update as the window shows it: the new-version button after a check
// against an update site on loopback, the download progress window fed by the
// update thread's reports, and the whole way from the check to the started
// installer and the closed program.
#include "WindowTestBase.h"

#include "UpdateTestKit.h"
#include "core/Text.h"
#include "scan/RefreshFlags.h"

#include "core/EngineEvents.h"
#include "tools/httpd/HttpServer.h"
#include "ui/ControlIds.h"
#include "ui/DownloadProgressDialog.h"
#include "ui/UpdateWindowParts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class UpdateWindowTest : public WindowTest {
protected:
    void ServeVersion(const std::string& version)
    {
        m_site.Route("/corvane/download/checkversion.php",
                     httpd::Text(200, "<VLTRupdate><Version>" + version + "</Version></VLTRupdate>"));
    }

    httpd::HttpServer m_site;
};

TEST_F(UpdateWindowTest, NewVersionButtonAppearsOnlyForANewerVersion)
{
    ServeVersion("5.60");
    ASSERT_TRUE(m_site.Start());
    std::snprintf(AppSettings.UpdateHost, sizeof AppSettings.UpdateHost, "127.0.0.1:%u", m_site.Port());
    MainWindow& window = Open();
    QAction* button = window.Command(IDC_NEW_VERSION);

    // Opening the window checked by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 5000));
    EXPECT_EQ(window.StatusField()->text(), "*** New version detected! ***");
    EXPECT_GE(m_site.RequestCount("/corvane/download/checkversion.php"), 1u);

    // Help "Check for updates" against a site that has nothing newer.
    button->setVisible(false);
    ServeVersion("5.54");
    window.OnCommand(IDM_CHECK_FOR_UPDATES);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.StatusField()->text() == "No new version detected!"; }, 5000));
    EXPECT_FALSE(button->isVisible());
}

TEST_F(UpdateWindowTest, ProgressWindowFollowsTheReports)
{
    MainWindow& window = Open();
    UpdateWindowParts* updates = window.Updates();
    ASSERT_EQ(updates->ProgressWindow(), nullptr);

    ReportEngineEvent([](EngineEvents& e) { e.DownloadWindowOpened(); });
    QApplication::processEvents();
    DownloadProgressDialog* dialog = updates->ProgressWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Text()->text(), "Connecting...");
    EXPECT_EQ(dialog->Bar()->maximum(), 50);
    EXPECT_EQ(dialog->Bar()->value(), 1);

    ReportEngineEvent([](EngineEvents& e) {
        e.DownloadWindowStep();
        e.DownloadWindowRange(0, 100);
        e.DownloadWindowText("Downloaded 64 of 128 KBytes\n");
        e.DownloadWindowPosition(50);
    });
    QApplication::processEvents();
    EXPECT_EQ(dialog->Text()->text(), "Downloaded 64 of 128 KBytes");
    EXPECT_EQ(dialog->Bar()->maximum(), 100);
    EXPECT_EQ(dialog->Bar()->value(), 50);

    // Closed by the update thread; reports still under way go nowhere.
    ReportEngineEvent([](EngineEvents& e) {
        e.DownloadWindowClosed();
        e.DownloadWindowPosition(100);
    });
    QApplication::processEvents();
    EXPECT_EQ(updates->ProgressWindow(), nullptr);
}

TEST_F(UpdateWindowTest, PressingTheButtonStartsTheSignedInstallerAndCloses)
{
    TestSigningKey maker;
    TestUpdateSite site(m_sandbox);
    const std::string marker = m_sandbox.UserDir() + "installed";
    const std::string installer = MarkerScript(marker);
    site.Put("setup.sh", installer);
    site.Put("setup.sh.sig", maker.Sign(installer));
    site.Put("checkversion.php", "<VLTRupdate><Version>5.60</Version><File><FileName>setup.sh</FileName><MD5>" +
                                     Md5Hex(installer) + "</MD5><exec>1</exec></File></VLTRupdate>");
    ASSERT_TRUE(site.Start());
    const UpdateSite where = site.Site(maker.PublicKeyHex());
    CopyText(AppSettings.UpdateHost, where.host);
    CopyText(AppSettings.UpdatePublicKey, where.publicKeyHex);
    CloseEvent().Set();

    MainWindow& window = Open();
    QAction* button = window.Command(IDC_NEW_VERSION);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 5000));
    button->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return FileExists(marker); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000)) << "the program closes";
    EXPECT_TRUE(m_boxes.shown.empty());
    // The window hides before the saving thread has even started: wait for the
    // thread's last step, so the test never ends with it still saving.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.Ended(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([] { return !bStopOrShutdownInProgress.load(); }, 5000));
}

} // namespace
