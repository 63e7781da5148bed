// Reading and switching the display mode through XRandR on Xvfb, whose
// RandR offers exactly one mode: the one it was started with.
#include "launch/ScreenMode.h"
#include "platform/X11DisplayModes.h"
#include "X11DesktopFixture.h"

namespace {

using ScreenModeTest = X11DesktopTest;

TEST_F(ScreenModeTest, TheProbeReadsAndLogsTheScreenMode)
{
    const DisplayMode mode = DetectScreenMode();
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.height, 480);
    EXPECT_EQ(mode.depth, 24);
    EXPECT_EQ(mode.refresh, 0) << "Xvfb's one mode has no dot clock";
    EXPECT_NE(LogText().find("Screen resolution detected: 640 x 480 @ 0"), std::string::npos);
}

TEST_F(ScreenModeTest, AModeTheServerDoesNotOfferIsSkipped)
{
    const DisplayMode current = DetectScreenMode();
    // The first three rows each differ from the running 640 x 480, depth 24, refresh 0 in one
    // respect: size, depth or refresh. All zeros stands for a mode that was never read.
    struct Case {
        const char* what;
        DisplayMode mode;
    } cases[] = {
        {"a size not in the list", {800, 600, 24, 0}},
        {"another depth", {640, 480, 16, 0}},
        {"another refresh", {640, 480, 24, 75}},
        {"nothing recorded", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ApplyDisplayMode(c.mode)) << c.what;
        DisplayMode after;
        // The mode is read back from the server, so a call that returned false but switched anyway
        // would be caught.
        ASSERT_TRUE(ReadX11DisplayMode(after));
        EXPECT_EQ(after.width, current.width) << c.what;
        EXPECT_EQ(after.height, current.height) << c.what;
    }
    // Shows that the refusals above come from the modes and not from switching that never works.
    EXPECT_TRUE(ApplyDisplayMode(current)) << "the mode in use is offered";
}

TEST(ScreenModeWithoutX11, NothingIsReadOrSwitched)
{
    Sandbox box;
    UseX11Display(nullptr);
    EXPECT_EQ(DetectScreenMode().width, 0);
    // The mode that Xvfb would offer is refused here, so the missing display is the reason.
    EXPECT_FALSE(ApplyDisplayMode({640, 480, 24, 0}));
    EXPECT_EQ(ReadWholeFile(box.UserDir() + "Log.htm").find("Screen resolution detected"),
              std::string::npos);
}

} // namespace
