// Opening a console: the password dialog's answer and the one-console rule.
#include "core/Text.h"
#include "rcon/RconStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers the password dialog as scripted and records the consoles opened.
class ScriptedUi : public RconStartUi {
public:
    // Writes the typed text into the record on OK only, as RconStart reads the answer from there.
    // Cancelled dialogs are counted too.
    bool AskPassword(SERVER_INFO& server) override
    {
        ++asked;
        if (ok)
            CopyText(server.szRconPassword, typed);
        return ok;
    }
    // Stores the password as it was when the console opened, so later changes to the record do not
    // alter the entry.
    void OpenConsole(const SERVER_INFO& server) override { opened.push_back(server.szRconPassword); }

    bool ok = true;
    std::string typed;
    int asked = 0;
    std::vector<std::string> opened;
};

// The open console is process-wide state. Releasing it after each test keeps one left open from
// blocking RconStart in the next.
class RconStartTest : public ::testing::Test {
protected:
    void TearDown() override { ReleaseRconConsole(); }
};

TEST_F(RconStartTest, OkOpensTheConsoleWithThePasswordTyped)
{
    SERVER_INFO server{};
    ScriptedUi ui;
    ui.typed = "first";
    EXPECT_TRUE(RconStart(server, ui));
    EXPECT_EQ(ui.opened, std::vector<std::string>{"first"});
    EXPECT_STREQ(server.szRconPassword, "first");
    EXPECT_TRUE(RconConsoleOpen());
}

// The typed text is set although the dialog is cancelled, so finding "kept" shows that it went
// nowhere.
TEST_F(RconStartTest, CancelOpensNothingAndKeepsTheRecord)
{
    SERVER_INFO server{};
    CopyText(server.szRconPassword, "kept");
    ScriptedUi ui;
    ui.ok = false;
    ui.typed = "ignored";
    EXPECT_FALSE(RconStart(server, ui));
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_STREQ(server.szRconPassword, "kept");
    EXPECT_FALSE(RconConsoleOpen());
}

// The dialog comes before the one-console check: it is asked a second time and its password is
// stored in `second`, but RconStart returns false and opens nothing.
TEST_F(RconStartTest, ASecondRequestWhileAConsoleIsOpenOnlyStoresItsPassword)
{
    SERVER_INFO first{}, second{};
    ScriptedUi ui;
    ui.typed = "one";
    ASSERT_TRUE(RconStart(first, ui));
    ui.typed = "two";
    EXPECT_FALSE(RconStart(second, ui));
    EXPECT_EQ(ui.asked, 2);
    EXPECT_STREQ(second.szRconPassword, "two");
    EXPECT_EQ(ui.opened, std::vector<std::string>{"one"});

    ReleaseRconConsole(); // the console closed: the next request opens one
    // The dialog is asked once more here and answers "two" again, as `typed` has not changed.
    EXPECT_TRUE(RconStart(second, ui));
    EXPECT_EQ(ui.opened.size(), 2u);
}

} // namespace
