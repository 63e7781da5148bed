#pragma once
// Shared set-up of the browse tests: a sandboxed engine with default settings
// and empty collections, whose game table, settings, country selection,
// current game and redraw flag are put back after each test.
#include "support/Recorders.h"
#include "support/Sandbox.h"

#include "core/GameTable.h"
#include "core/ServerCollection.h"
#include "core/ServerInfo.h"
#include "storage/Settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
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
    // The nIndex of each entry of `refs`.
    static std::vector<int32_t> Indexes(const std::vector<SERVER_REF>& refs);
    // Replaces vVisible of game `game` with entries for `indexes`, in that order.
    static void SetVisible(int game, const std::vector<int32_t>& indexes);

    Sandbox m_sandbox;
    RecordingEngineEvents m_ui;

private:
    GAME_INFO m_savedGames[MAX_GAMES];
    APP_SETTINGS m_savedSettings;
    int32_t m_savedSortFlags[SORT_COLUMNS] = {};
    int32_t m_savedLastSortColumn = 7;
    GameIndex m_savedCurrent = GAME_ET;
};
