#pragma once
// Shared set-up of the browse tests: a sandboxed engine with default settings
// and empty collections, whose game table, settings, country selection,
// current game and redraw flag are put back after each test.
#include "support/Recorders.h"
#include "support/Sandbox.h"

#include "core/GameTable.h"
#include "protocol/ServerCollection.h"
#include "protocol/ServerInfo.h"
#include "storage/Settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A record every filter switch lets through: answered, partly full, no
    // bots, pure, PunkBuster, open, not a favourite, game type and mod set.
    static SERVER_INFO ShownRecord(int game);
    // Turns off every filter switch and view flag of `game`.
    static void ClearFilters(GAME_INFO& game);
    // Appends `record` to game `game` (dwIP made unique from `tag`); returns its nIndex.
    static int32_t Add(int game, SERVER_INFO record, uint32_t tag);
    // vVisible of game `game`, copied under the collection's lock.
    static std::vector<SERVER_REF> Visible(int game);

    Sandbox m_sandbox;
    RecordingUiPort m_ui;

private:
    GAME_INFO m_savedGames[MAX_GAMES];
    APP_SETTINGS m_savedSettings;
    GameIndex m_savedCurrent = GAME_ET;
};
