// The minimizer's toggle against game windows of another client, with a
// window manager doing the minimising and maximising.
#include "launch/Minimizer.h"
#include "platform/X11GameWindow.h"
#include "X11DesktopFixture.h"

namespace {

// Counts matches by searching again one character after each hit, so overlapping ones count too:
// "aa" occurs twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class MinimizerTest : public X11DesktopTest {
protected:
    void SetUp() override
    {
        X11DesktopTest::SetUp();
        // The recorded mode outlives a single test in the same process. Without this, a later
        // test's first hide would find a mode already there and log nothing.
        ForgetGameDisplayMode();
    }

    // Opens a window and waits until the window manager lists it.
    FakeGameWindows::Window OpenGame(const std::string& title)
    {
        FakeGameWindows::Window window = m_games->Open(title);
        // The window manager lists a new window some time after it opens, and toggling before that
        // would not find it.
        EXPECT_TRUE(WaitUntil([&] { return FindTopLevelWindow(title) == window; })) << title;
        return window;
    }
};

TEST_F(MinimizerTest, TheFirstListedTitleIsTheGameAndNoOtherWindowIsTouched)
{
    // Opened in the other order, so the client list's order does not decide.
    auto warsow = OpenGame("Warsow");
    auto unlisted = OpenGame("Wolfenstein: Enemy Territory");
    auto et = OpenGame("Enemy Territory");

    ToggleGameWindow();
    EXPECT_TRUE(WaitUntil([&] { return !m_games->Viewable(et); })) << "Enemy Territory not hidden";
    EXPECT_TRUE(m_games->Viewable(warsow));
    EXPECT_TRUE(m_games->Viewable(unlisted)) << "only whole titles match";
}

TEST_F(MinimizerTest, HideAndShowAgainMaximisedTakingTheGameModeOnce)
{
    auto game = OpenGame("Quake4");
    const std::string detected = "Screen resolution detected: 640 x 480 @ 0";

    ToggleGameWindow();
    ASSERT_TRUE(WaitUntil([&] { return !m_games->Viewable(game); })) << "not hidden";
    // Being unmapped and being marked as minimised are separate changes by the window manager, so
    // each is waited for.
    EXPECT_TRUE(WaitUntil([&] { return IsX11WindowMinimized(game); }));
    EXPECT_EQ(CountOf(LogText(), detected), 1u) << "the first hide records the game's mode";

    ToggleGameWindow();
    ASSERT_TRUE(WaitUntil([&] { return m_games->Viewable(game); })) << "not shown again";
    EXPECT_FALSE(IsX11WindowMinimized(game));
    // The screen is 640 wide; a bound of 500 leaves room for the window manager's frame.
    EXPECT_TRUE(WaitUntil([&] { return m_games->Width(game) > 500; }))
        << "shown maximised, width " << m_games->Width(game);

    ToggleGameWindow();
    ASSERT_TRUE(WaitUntil([&] { return !m_games->Viewable(game); })) << "not hidden again";
    // Still one line after the second hide: a mode read again would have been logged twice.
    EXPECT_EQ(CountOf(LogText(), detected), 1u) << "later hides keep the recorded mode";
}

TEST(MinimizerWithoutX11, TheToggleFindsNothingAndReturns)
{
    Sandbox box;
    // With no display the toggle must come back without an X connection.
    UseX11Display(nullptr);
    SetDefaultSettings();
    ToggleGameWindow();
    EXPECT_EQ(FindTopLevelWindow("Enemy Territory"), 0u);
    EXPECT_EQ(ReadWholeFile(box.UserDir() + "Log.htm").find("Minimizer:"), std::string::npos)
        << "no game, so nothing was hidden or shown";
}

} // namespace
