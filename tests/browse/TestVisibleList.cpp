/*
 * Checks how a game's visible list is rebuilt from its collection: which records get a row, in
 * what order, and which settings count when they change meanwhile. A test fills the collections,
 * often plants a stale row, runs a rebuild directly or on its own thread, and then compares
 * vVisible with the calls recorded in m_ui. g_redrawRunning is the shared state that lets one
 * rebuild run at a time. Whoever calls RebuildVisibleList directly must set it first, and the
 * rebuild clears it when done. After starting the thread, a test has to wait for the flag to clear
 * before it reads the results.
 */
#include "BrowseTestKit.h"

#include "browse/ServerFilter.h"
#include "browse/ServerSort.h"
#include "browse/VisibleList.h"
#include "core/SettingsLock.h"
#include "protocol/Records.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

class VisibleListTest : public BrowseTest {
protected:
    // Puts a row in vVisible that no rebuild would produce, so a test can
    // tell whether a rebuild ran.
    static void MarkStale(int game)
    {
        SERVER_COLLECTION& servers = GameServers(game);
        // The rebuild thread uses the same list, so it is replaced only under the collection's
        // lock.
        std::lock_guard<std::mutex> lock(servers.lock);
        servers.vVisible.assign(1, SERVER_REF{4242, static_cast<int8_t>(game)});
    }

    // Pairs each row's index with its game, so that a row from another game's collection fails the
    // comparison even when the index agrees.
    static std::vector<std::pair<int32_t, int>> Refs(const std::vector<SERVER_REF>& refs)
    {
        std::vector<std::pair<int32_t, int>> out;
        for (const SERVER_REF& ref : refs)
            out.emplace_back(ref.nIndex, ref.cGameIndex);
        return out;
    }

    // Q3 gets five records, of which 0, 2 and 4 pass the offline switch;
    // ET gets one that passes, which must never show up in Q3's list.
    static void FillQ3()
    {
        GameTable[GAME_Q3].FilterHideOffline = 1;
        for (uint32_t i = 0; i < 5; ++i) {
            SERVER_INFO r = ShownRecord(GAME_Q3);
            // Gives the pings 20, none, 22, none, 24. The answered ones all differ, so a sort by
            // ping has exactly one right order.
            r.dwPing = (i % 2 == 0) ? static_cast<int32_t>(20 + i) : PING_NO_ANSWER;
            // The expected lists name rows by index, so each record must land at position i. A
            // failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_EQ(Add(GAME_Q3, r, i), static_cast<int32_t>(i));
        }
        Add(GAME_ET, ShownRecord(GAME_ET), 100);
    }

    static const std::vector<std::pair<int32_t, int>>& Q3Expected()
    {
        static const std::vector<std::pair<int32_t, int>> expected = {
            {0, GAME_Q3}, {2, GAME_Q3}, {4, GAME_Q3}};
        return expected;
    }

    // Waits up to two seconds for the redraw flag to clear.
    static bool WaitForRedrawDone()
    {
        // The deadline turns a rebuild that never finishes into a false result instead of a
        // hanging test run.
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (g_redrawRunning.load()) {
            // Looked at only while the flag is still set, so a rebuild that ends just before the
            // check still counts as done.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
};

TEST_F(VisibleListTest, EmptyCollectionGivesNoRows)
{
    // An empty collection must also remove rows that were there before, which only a planted row
    // can show.
    MarkStale(GAME_Q3);
    g_redrawRunning.store(true); // the caller's part
    RebuildVisibleList(TakeRebuildSnapshot(GAME_Q3));
    EXPECT_EQ(m_ui.itemCount, 0);
    EXPECT_TRUE(Visible(GAME_Q3).empty());
    EXPECT_FALSE(g_redrawRunning.load());
}

TEST_F(VisibleListTest, RebuildKeepsCollectionOrderAndOnlyVisibleRecords)
{
    FillQ3();
    MarkStale(GAME_Q3);
    g_redrawRunning.store(true);
    RebuildVisibleList(TakeRebuildSnapshot(GAME_Q3));
    EXPECT_EQ(Refs(Visible(GAME_Q3)), Q3Expected());
    EXPECT_EQ(m_ui.itemCount, 3);
    EXPECT_FALSE(g_redrawRunning.load());
    EXPECT_TRUE(Visible(GAME_ET).empty()) << "another game's list was touched";

    // A changed switch takes effect on the next rebuild.
    GameTable[GAME_Q3].FilterHideOffline = 0;
    // The first rebuild cleared the flag, so it is set again. A fresh snapshot is needed too,
    // because the settings are read when it is taken.
    g_redrawRunning.store(true);
    RebuildVisibleList(TakeRebuildSnapshot(GAME_Q3));
    EXPECT_EQ(Refs(Visible(GAME_Q3)),
              (std::vector<std::pair<int32_t, int>>{
                  {0, GAME_Q3}, {1, GAME_Q3}, {2, GAME_Q3}, {3, GAME_Q3}, {4, GAME_Q3}}));
    EXPECT_EQ(m_ui.itemCount, 5);
}

TEST_F(VisibleListTest, RebuildThreadShowsTheSettingsOfWhenItWasAskedFor)
{
    FillQ3();
    LastSortColumn = 9;
    ServerListSortAscending[9] = 1; // greater pings first
    g_currentGame = GAME_Q3;
    {
        // The rebuild thread waits for the collection while the user changes
        // every value it reads; each change alone would give another list.
        std::lock_guard<std::mutex> held(GameServers(GAME_Q3).lock);
        // Called with the collection's lock held, so the request itself must return without taking
        // that lock; a std::mutex cannot be locked twice by one thread. Only the new thread may
        // wait for it.
        InitilizeRedrawServerListThread();
        SetViewMode(VIEW_JOINED); // nothing was joined
        SetCountrySelection({"XX"});
        // The values below are written directly, so they need the exclusive settings lock. At the
        // end of the block this lock is released first and the collection's lock last, which lets
        // the rebuild go on only after every change is in place.
        std::unique_lock settings(SettingsLock());
        GameTable[GAME_Q3].FilterHideOffline = 0;
        AppSettings.Ping = 1;
        ServerListSortAscending[9] = 0;
        LastSortColumn = 10;
    }
    ASSERT_TRUE(WaitForRedrawDone());
    // Records 4, 2 and 0 have the pings 24, 22 and 20: offline records hidden and greater pings
    // first, as set before the request. With the new flag the order would be 0, 2, 4, and with the
    // joined view there would be no rows.
    EXPECT_EQ(Refs(Visible(GAME_Q3)),
              (std::vector<std::pair<int32_t, int>>{{4, GAME_Q3}, {2, GAME_Q3}, {0, GAME_Q3}}));
    EXPECT_EQ(m_ui.sortArrows, (std::vector<RecordingEngineEvents::SortArrow>{{9, true}}));
    EXPECT_EQ(LastSortColumn, 10) << "the rebuild wrote the sort state";
}

TEST_F(VisibleListTest, RedrawRequestIsDroppedWhileOneRuns)
{
    FillQ3();
    MarkStale(GAME_Q3);
    g_currentGame = GAME_Q3;
    // Set by hand to stand for a rebuild in progress; no thread is really running.
    g_redrawRunning.store(true);
    InitilizeRedrawServerListThread();
    // Gives a wrongly started thread time to show itself through the flag, the item count or the
    // stale row.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(g_redrawRunning.load()) << "the running rebuild's flag was taken over";
    EXPECT_EQ(m_ui.itemCount, -1);
    EXPECT_EQ(Refs(Visible(GAME_Q3)), (std::vector<std::pair<int32_t, int>>{{4242, GAME_Q3}}));
    // No rebuild is running that would clear the flag, so the test takes back what it set.
    g_redrawRunning.store(false);
}

TEST_F(VisibleListTest, RedrawRequestRebuildsCurrentGameOnAThread)
{
    FillQ3();
    MarkStale(GAME_Q3);
    g_currentGame = GAME_Q3;
    // The request names no game: the rebuild takes g_currentGame, which therefore has to be set
    // before it.
    InitilizeRedrawServerListThread();
    ASSERT_TRUE(WaitForRedrawDone());
    EXPECT_EQ(Refs(Visible(GAME_Q3)), Q3Expected());
    EXPECT_EQ(m_ui.itemCount, 3);
    EXPECT_TRUE(Visible(GAME_ET).empty());
}

TEST_F(VisibleListTest, ClicksWhileTheRebuildThreadRunsWaitForTheNextRebuild)
{
    // Unlike the test above nothing holds the rebuild back: the clicks race
    // its walk (the ThreadSanitizer run of this suite watches them).
    constexpr uint32_t kRecords = 20000;
    GameTable[GAME_Q3].FilterHideOffline = 1;
    for (uint32_t i = 0; i < kRecords; ++i) {
        SERVER_INFO r = ShownRecord(GAME_Q3);
        r.dwPing = (i % 2 == 0) ? 20 : PING_NO_ANSWER;
        Add(GAME_Q3, r, i);
    }
    g_currentGame = GAME_Q3;
    InitilizeRedrawServerListThread();
    // Clicks go on until the rebuild clears the flag, so their number differs from run to run, and
    // the checks below must hold for any number, even none.
    for (int click = 0; g_redrawRunning.load(); ++click) {
        SetViewMode(click % 2 == 0 ? VIEW_JOINED : VIEW_ALL); // joined: hides every record
        ClickServerListHeader(9);
    }
    ASSERT_TRUE(WaitForRedrawDone());

    // Each header click may reorder the rows, so they are put in index order before comparing.
    // Only the set of rows is fixed.
    std::vector<int32_t> rows = Indexes(Visible(GAME_Q3));
    std::sort(rows.begin(), rows.end());
    std::vector<int32_t> answered;
    // The even records answered, which makes 10000 rows. A view change that reached the running
    // walk would leave some of them out.
    for (uint32_t i = 0; i < kRecords; i += 2)
        answered.push_back(static_cast<int32_t>(i));
    EXPECT_EQ(rows, answered);
}

TEST_F(VisibleListTest, ExclusiveRebuildWaitsForTheRunningOne)
{
    FillQ3();
    MarkStale(GAME_Q3);
    g_redrawRunning.store(true);
    // Has to block inside the call, since the flag is already taken.
    std::thread rebuild([] { RebuildVisibleListExclusive(GAME_Q3); });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_ui.itemCount, -1) << "rebuilt while another rebuild held the flag";
    EXPECT_EQ(Refs(Visible(GAME_Q3)), (std::vector<std::pair<int32_t, int>>{{4242, GAME_Q3}}));

    // Lets the waiting thread take the flag for itself. It must also give it back, which the last
    // check confirms.
    g_redrawRunning.store(false);
    rebuild.join();
    EXPECT_EQ(Refs(Visible(GAME_Q3)), Q3Expected());
    EXPECT_EQ(m_ui.itemCount, 3);
    EXPECT_FALSE(g_redrawRunning.load());
}

} // namespace
