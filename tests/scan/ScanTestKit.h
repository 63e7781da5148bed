#pragma once
// Shared set-up of the scan tests: a sandboxed engine (folders, log,
// default settings) whose game table, settings and collections are put back
// after each test, and a reader of the event log.
#include "support/Recorders.h"
#include "support/Sandbox.h"

#include "core/GameTable.h"
#include "core/ServerInfo.h"
#include "storage/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The event log's text so far.
    std::string LogText() const;
    // The records of game `game`, copied under the collection's lock.
    static std::vector<SERVER_INFO> Records(int game);

    Sandbox m_sandbox;
    RecordingEngineEvents m_ui;

private:
    GAME_INFO m_savedGames[MAX_GAMES];
    APP_SETTINGS m_savedSettings;
};
