// The ping / trace route window shows the tool's output as it comes and says
// when the tool ended or could not start.
#include "ui/NetworkToolWindow.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(NetworkToolWindow, ShowsTheOutputAndTheEnd)
{
    // The host text arrives as one argument: blanks and quotes stay in it.
    auto* window = new NetworkToolWindow({"printf", "%s|", "a host; with \"quotes\""}, nullptr);
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Output()->toPlainText().contains("ended with 0"); }, 5000));
    EXPECT_TRUE(window->Output()->toPlainText().startsWith("a host; with \"quotes\"|"))
        << window->Output()->toPlainText().toStdString();
    window->close(); // deletes itself
}

TEST(NetworkToolWindow, AMissingToolIsReported)
{
    NetworkToolWindow window({"no-such-network-tool-here"}, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.Output()->toPlainText().contains("Could not start no-such-network-tool-here."); }, 5000));
}
