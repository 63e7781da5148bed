// The minimizer's hotkey as start-up registers it, pressed through XTest
// (xdotool) like a key on the keyboard, and refused when another X client
// holds the same key.
#include "launch/Minimizer.h"
#include "platform/Spawn.h"
#include "storage/Settings.h"
#include "support/FakeGameWindows.h"
#include "support/Recorders.h"
#include "support/Sandbox.h"
#include "ui/GlobalHotkey.h"
#include "ui/MinimizerHotkey.h"
#include "X11Session.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <X11/Xlib.h>

namespace {

// Keeps the toolkit's event loop turning while waiting: the key press
// arrives there.
bool PumpUntil(const std::function<bool()>& condition)
{
    return WaitUntil([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

void PressKeys(const std::string& keys)
{
    const std::string command = "xdotool key " + keys;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class MinimizerHotkeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_X11();
        if (FindExecutable("xdotool").empty())
            GTEST_SKIP() << "xdotool is not installed (package xdotool)";
        SetDefaultSettings(); // Alt+Z, on
        ForgetGameDisplayMode();
    }
    void TearDown() override { UnregisterGlobalHotkey(); }

    std::string LogText() const { return ReadWholeFile(m_sandbox.UserDir() + "Log.htm"); }

    Sandbox m_sandbox;
    ScriptedMessageBoxes m_boxes;
};

TEST_F(MinimizerHotkeyTest, TheKeyHidesTheGameAndBringsItBackWithNumLockLitToo)
{
    FakeGameWindows games(X11SessionDisplay());
    const auto game = games.Open("Enemy Territory");
    RegisterMinimizerHotkey();
    ASSERT_TRUE(m_boxes.shown.empty()) << m_boxes.shown[0].text;
    EXPECT_NE(LogText().find("Registring hotkey success. (0001  Z)"), std::string::npos);

    PressKeys("alt+z");
    EXPECT_TRUE(PumpUntil([&] { return !games.Viewable(game); })) << "not hidden by the key";

    PressKeys("Num_Lock alt+z");
    EXPECT_TRUE(PumpUntil([&] { return games.Viewable(game); }))
        << "not shown again with Num Lock lit";
    PressKeys("Num_Lock");
}

TEST_F(MinimizerHotkeyTest, AKeyAnotherProgramHoldsTurnsTheMinimizerOffWithABox)
{
    // Another minimizer already has Alt+Z.
    Display* other = XOpenDisplay(X11SessionDisplay().c_str());
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XStringToKeysym("Z")), Mod1Mask, DefaultRootWindow(other),
             True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    RegisterMinimizerHotkey();
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].caption, "") << "the system's default caption";
    EXPECT_EQ(m_boxes.shown[0].text,
              "Couldn't register hotkey!\nProbably due to another application is running as a "
              "minimzer.\nVLTR will disable minimze function & continue.\nYou can enable it from "
              "the settings if neccessary.");
    EXPECT_EQ(AppSettings.MinimizeEnable, 0);

    // Once the other program lets go, the key can be had.
    XCloseDisplay(other);
    EXPECT_TRUE(RegisterGlobalHotkey(1, 'Z'));
}

} // namespace
