#pragma once
// The state every window test starts from: a throw-away home, default
// settings (the update site on loopback), no servers, Quake 3 active and on view, no global hotkey, boxes
// answered by script. The game table is put back afterwards.
#include "support/Recorders.h"
#include "support/Sandbox.h"

#include "TestPaths.h"
#include "browse/VisibleList.h"
#include "core/GameTable.h"
#include "platform/Folders.h"
#include "protocol/Records.h"
#include "scan/RefreshFlags.h"
#include "storage/Settings.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_savedGames, GameTable, sizeof(GameTable));
        CreateFolderWithParents(m_sandbox.UserDir());
        SetDefaultSettings();
        ClearAllServerLists();
        AppSettings.MinimizeEnable = 0;
        // Every window asks the update site when it opens: nobody listens here.
        std::strcpy(AppSettings.UpdateHost, "127.0.0.1:9");
        GameTable[GAME_Q3].Active = 1;
        g_currentGame = GAME_Q3;
    }
    void TearDown() override
    {
        bRefreshRunning.store(false); // a test may have faked a running refresh
        m_window.reset();
        // A rebuild the window asked for reads the collections and the table.
        while (g_redrawRunning.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ClearAllServerLists();
        std::memcpy(GameTable, m_savedGames, sizeof(GameTable));
    }

    // A new window, shown at a size every pane fits and laid out.
    MainWindow& Open()
    {
        m_window = std::make_unique<MainWindow>(false);
        m_window->resize(1000, 760);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::processEvents();
        return *m_window;
    }

    // The shipped filter-tree layout as the user's tree, read when a window opens.
    void InstallShippedFilterTree()
    {
        std::filesystem::create_directories(m_sandbox.ExeDir());
        std::filesystem::copy_file(VLTR_TEST_FIXTURES_DIR "/../../assets/treeviewcfg.new",
                                   m_sandbox.ExeDir() + "/treeviewcfg.xml");
    }

    // The stored Quake 3 record of `ip` (host order) and `port`; false when there is none.
    static bool StoredServer(uint32_t ip, int32_t port, SERVER_INFO& record)
    {
        SERVER_INFO probe{};
        probe.dwIP = ip;
        probe.nPort = port;
        const int32_t index = FindServer(GAME_Q3, probe);
        return index >= 0 && CopyServerOut(GAME_Q3, index, record);
    }

    Sandbox m_sandbox;
    ScriptedMessageBoxes m_boxes;
    std::unique_ptr<MainWindow> m_window;

private:
    GAME_INFO m_savedGames[MAX_GAMES];
};
