#pragma once
// A private X server with a window manager; the program's connection to it
// is the one the desktop pieces use, the game windows come from another client.
#include "platform/X11Connection.h"
#include "storage/Settings.h"
#include "support/FakeGameWindows.h"
#include "support/PrivateXServer.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>

class X11DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_server.Display().empty())
            GTEST_SKIP() << m_server.SkipReason();
        m_ours = XOpenDisplay(m_server.Display().c_str());
        ASSERT_NE(m_ours, nullptr);
        UseX11Display(m_ours);
        m_games = std::make_unique<FakeGameWindows>(m_server.Display());
        ASSERT_TRUE(m_games->Connected());
        SetDefaultSettings();
    }
    void TearDown() override
    {
        UseX11Display(nullptr);
        m_games.reset();
        if (m_ours)
            XCloseDisplay(m_ours);
    }

    std::string LogText() const { return ReadWholeFile(m_sandbox.UserDir() + "Log.htm"); }

    Sandbox m_sandbox;
    PrivateXServer m_server{PrivateXServer::Manager::Openbox};
    Display* m_ours = nullptr;
    std::unique_ptr<FakeGameWindows> m_games;
};
