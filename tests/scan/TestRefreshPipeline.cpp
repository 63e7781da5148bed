// The refresh pipeline end to end: masters, the Quake Wars list over HTTP
// and game servers served by vltr-sim on loopback, the real queries, and the
// pipeline's statuses, buttons, flags and log lines.
#include "ScanTestKit.h"

#include "TestPaths.h"
#include "browse/ServerFilter.h"
#include "browse/VisibleList.h"
#include "core/Text.h"
#include "protocol/QueryReceivers.h"
#include "protocol/Records.h"
#include "core/ServerCollection.h"
#include "scan/RefreshFlags.h"
#include "scan/RefreshPipeline.h"
#include "scan/ScanScheduler.h"
#include "scan/ScanStop.h"
#include "tools/sim/SimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A test usually starts the simulator, aims the game's master entry at it, sets g_currentGame and
// runs a refresh, then judges the outcome by the records, the events kept in m_ui and the log. The
// base class restores the table entries overwritten here.
class RefreshPipelineTest : public ScanTest {
protected:
    // Starts vltr-sim with masters; fails the test when it does not get ready.
    bool StartSimulator(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--masters", "--lifetime", "120", "--brief-manifest"});
        std::string error;
        const bool started = m_sim.Start(VLTR_BUILD_BIN_DIR "/vltr-sim", args, &error);
        // ASSERT macros need a void function, so the failure is reported here and the result
        // returned; callers wrap the call in ASSERT_TRUE to end the test.
        EXPECT_TRUE(started) << error;
        return started;
    }

    // Points game `game` at the simulator's master (or, for Quake Wars, its list).
    void UseSimulatedMaster(int game)
    {
        const sim::Manifest& manifest = m_sim.GetManifest();
        // Quake Wars keeps a whole URL, port included, in MasterServer, so MasterServerPort is
        // left alone; for other games host and port are set apart.
        if (game == GAME_ETQW) {
            const std::string url = "http://127.0.0.1:" + std::to_string(manifest.httpPort) +
                                    manifest.httpListPath;
            CopyText(GameTable[game].MasterServer, url);
            return;
        }
        const sim::ManifestMaster* master = manifest.MasterOf(game);
        // A failed ASSERT leaves only this helper, with the game's entry unchanged; the calling
        // test goes on.
        ASSERT_NE(master, nullptr);
        CopyText(GameTable[game].MasterServer, "127.0.0.1");
        GameTable[game].MasterServerPort = master->port;
    }

    // A loopback port nothing listens on (the master is "dead").
    static void UseDeadMaster(int game)
    {
        CopyText(GameTable[game].MasterServer, game == GAME_ETQW ? "http://127.0.0.1:9/ipgetter/"
                                                                 : "127.0.0.1");
        GameTable[game].MasterServerPort = 9;
    }

    // Keyed by port, which is how these tests match a record to its simulated server. The map's
    // order also fixes which servers come first when a test takes only some. The pointers lead
    // into the manifest held by m_sim.
    std::map<uint16_t, const sim::ManifestServer*> ServersOf(int game) const
    {
        std::map<uint16_t, const sim::ManifestServer*> byPort;
        for (const sim::ManifestServer* server : m_sim.GetManifest().OfGame(game))
            byPort[server->port] = server;
        return byPort;
    }

    bool StatusSeen(const std::string& text)
    {
        const std::vector<std::string> texts = m_ui.StatusTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    static std::string Name(int game) { return GameTable[game].GameName; }

    // bAnswered is 0 or 1, so the sum is a count. Records copies the list under its lock, which
    // lets a test poll this while a scan is writing.
    static int CountAnswered(int game)
    {
        int answered = 0;
        for (const SERVER_INFO& record : Records(game))
            answered += record.bAnswered;
        return answered;
    }

    sim::SimProcess m_sim;
};

} // namespace

TEST_F(RefreshPipelineTest, FullRefreshOfEachFamilyFillsTheCollection)
{
    ASSERT_TRUE(StartSimulator({"--servers", "q3=300,q4=200,etqw=200", "--dead", "0.2", "--seed", "5"}));
    // The recorder keeps its events across all three rounds, so statuses are told apart by the
    // game's name in their text, and counts and refresh ends by taking the last entry.
    for (int game : {GAME_Q3, GAME_Q4, GAME_ETQW}) {
        SCOPED_TRACE(Name(game));
        UseSimulatedMaster(game);
        // GetServerList takes no game argument, so the game has to be chosen here first. The call
        // returns only after the scan, and its results can be checked straight away.
        g_currentGame = static_cast<GameIndex>(game);
        GetServerList(REFRESH_FULL);

        const auto expected = ServersOf(game);
        const std::vector<SERVER_INFO> records = Records(game);
        EXPECT_EQ(records.size(), expected.size());
        for (const SERVER_INFO& record : records) {
            auto it = expected.find(static_cast<uint16_t>(record.nPort));
            ASSERT_NE(it, expected.end()) << "port " << record.nPort;
            const bool dead = it->second->state == sim::ServerState::Dead;
            EXPECT_EQ(record.bAnswered, dead ? 0 : 1) << record.nPort;
            // The records are new in this refresh and start without failures, so a silent server
            // ends with exactly 1: the count goes up per scan, not per request sent.
            EXPECT_EQ(record.cFailures, dead ? 1 : 0) << record.nPort;
            if (!dead) {
                EXPECT_FALSE(FieldText(record.szMapName).empty()) << record.nPort;
            }
        }
        EXPECT_TRUE(StatusSeen("Receiving " + Name(game) + " servers..."));
        EXPECT_TRUE(StatusSeen("Receiving " + Name(game) + " servers... DONE!"));
        ASSERT_FALSE(m_ui.serverCounts.empty());
        EXPECT_EQ(m_ui.serverCounts.back(), std::make_pair(game, static_cast<int>(expected.size())));
        // The list shows every server (the default filter hides none yet).
        EXPECT_EQ(m_ui.itemCount, static_cast<int>(expected.size()));
        ASSERT_FALSE(m_ui.refreshEnds.empty());
        EXPECT_EQ(m_ui.refreshEnds.back(), std::make_pair(game, RefreshOutcome::Done));
        EXPECT_EQ(m_ui.progressPosition, m_ui.progressMaximum) << "every server was counted";
        EXPECT_FALSE(bRefreshRunning.load());
        EXPECT_TRUE(CloseEvent().IsSet());
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("executing GetServerList done"), std::string::npos);
}

TEST_F(RefreshPipelineTest, SetDefaultDuringARefreshQueriesNoServerTwice)
{
    ASSERT_TRUE(StartSimulator({"--servers", "q3=2000", "--delay", "10-20", "--seed", "9"}));
    UseSimulatedMaster(GAME_Q3);
    g_currentGame = GAME_Q3;
    AppSettings.MaxScanThreads = 16;

    StartGetServerList(REFRESH_FULL);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The deadline only ends the polling; the assertion after the loop turns a scan that never got
    // going into a failure instead of a hang.
    while (CountAnswered(GAME_Q3) < 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_GE(CountAnswered(GAME_Q3), 200);
    // The reset proves something only if it falls inside the scan: 200 answers show that it is
    // under way, fewer than 2000 that servers are still left to query.
    ASSERT_LT(CountAnswered(GAME_Q3), 2000) << "the scan ended before the reset";

    SetDefaultSettings(); // what the options dialog's "Set default" runs
    ASSERT_TRUE(CloseEvent().WaitFor(120s)) << "the refresh did not end";
    // A redraw may still be running once the close event is set, so the recorded events and the
    // item count are read only after it has finished.
    while (g_redrawRunning.load())
        std::this_thread::sleep_for(10ms);

    // The scan reports each server it queried, once per query.
    std::map<int32_t, int> timesTaken;
    for (const RecordingEngineEvents::Server& server : m_ui.changed)
        ++timesTaken[server.nIndex];
    // 2000 different indexes, none of them seen twice, mean exactly one query per server. This
    // check alone would miss a repeated query, the next one alone a skipped server.
    EXPECT_EQ(timesTaken.size(), 2000u);
    int twice = 0;
    for (const auto& [index, times] : timesTaken)
        twice += times > 1;
    EXPECT_EQ(twice, 0) << "servers queried more than once";
    EXPECT_EQ(CountAnswered(GAME_Q3), 2000);
    // The game's run-time state survived: its count and its whole list.
    EXPECT_TRUE(StatusSeen("Receiving " + Name(GAME_Q3) + " servers... DONE!"));
    ASSERT_FALSE(m_ui.serverCounts.empty());
    EXPECT_EQ(m_ui.serverCounts.back(), std::make_pair(static_cast<int>(GAME_Q3), 2000));
    EXPECT_EQ(m_ui.itemCount, 2000);
}

TEST_F(RefreshPipelineTest, StopDuringTheScanEndsAfterEachWorkersCurrentServer)
{
    ASSERT_TRUE(StartSimulator({"--servers", "q3=200", "--delay", "150", "--seed", "6"}));
    UseSimulatedMaster(GAME_Q3);
    g_currentGame = GAME_Q3;
    // The worker threads' stop; the in-flight engine's has its own test.
    AppSettings.ScanEngine = SCAN_ENGINE_THREADS;
    // The number of workers sets the bound checked after the stop: with 8 answers at that moment,
    // at most 12 may be there at the end.
    AppSettings.MaxScanThreads = 4;
    AppSettings.SocketTimeoutUseconds = 900; // above the reply delay

    StartGetServerList(REFRESH_FULL);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (CountAnswered(GAME_Q3) < 8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(CountAnswered(GAME_Q3), 8);

    // Counted anew instead of taken as 8, since the workers go on while the loop above sleeps.
    const int answeredAtStop = CountAnswered(GAME_Q3);
    StopScanningThread(); // returns once the refresh has ended
    const int answeredAfter = CountAnswered(GAME_Q3);

    // Each of the 4 workers finishes at most the server it holds.
    EXPECT_LE(answeredAfter, answeredAtStop + 4);
    EXPECT_LT(answeredAfter, 200);
    // No server here is dead, so a record has either answered or never been asked. A query cut
    // short by the stop and booked as a failure would have cFailures at 1 and break the sum: with
    // 10 answers, 190 records must be untouched.
    int untouched = 0;
    for (const SERVER_INFO& record : Records(GAME_Q3))
        untouched += record.bAnswered == 0 && record.cFailures == 0 && record.dwPing == PING_NO_ANSWER;
    EXPECT_EQ(untouched, 200 - answeredAfter);

    // One copy of the texts serves both searches, because the iterators can be compared for order
    // only within the same vector.
    const std::vector<std::string> texts = m_ui.StatusTexts();
    auto stopping = std::find(texts.begin(), texts.end(), "Stopping scanner!");
    auto stopped = std::find(texts.begin(), texts.end(), "Scanner stopped!");
    EXPECT_NE(stopping, texts.end());
    EXPECT_NE(stopped, texts.end());
    EXPECT_LT(stopping, stopped);
    EXPECT_FALSE(StatusSeen("Receiving " + Name(GAME_Q3) + " servers... DONE!"));
    EXPECT_NE(LogText().find("cancel GetServerList <<<<<"), std::string::npos);
    EXPECT_EQ(m_ui.stopStarts, 1);
    EXPECT_EQ(m_ui.stopEnds, 1);
    ASSERT_EQ(m_ui.refreshEnds.size(), 1u);
    EXPECT_EQ(m_ui.refreshEnds[0].second, RefreshOutcome::Cancelled);
    // Both flags must be down again by the time the stop returns, or they would still be raised
    // for the next refresh.
    EXPECT_FALSE(bCancelRefresh.load());
    EXPECT_FALSE(bStopOrShutdownInProgress.load());
}

TEST_F(RefreshPipelineTest, SecondStartWhileRunningOnlyClearsTheViews)
{
    ASSERT_TRUE(StartSimulator({"--servers", "q3=60", "--delay", "100", "--seed", "7"}));
    UseSimulatedMaster(GAME_Q3);
    g_currentGame = GAME_Q3;
    AppSettings.MaxScanThreads = 2;

    // GetServerList blocks, so the first refresh gets a thread of its own, and joining it later is
    // the wait for its end.
    std::thread first(GetServerList, REFRESH_FULL);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The first answer shows that the refresh is past the master and into its scan, so the second
    // call surely meets a running one.
    while (CountAnswered(GAME_Q3) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(bRefreshRunning.load());

    const auto started = std::chrono::steady_clock::now();
    GetServerList(REFRESH_FULL);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s); // it did not scan
    EXPECT_TRUE(bRefreshRunning.load());
    // Both calls report a start to the interface, but only the one that scanned writes the closing
    // log line counted below.
    EXPECT_EQ(m_ui.refreshStarts, 2);
    first.join();

    EXPECT_EQ(Records(GAME_Q3).size(), 60u);
    EXPECT_EQ(CountAnswered(GAME_Q3), 60);
    const std::string log = LogText();
    size_t done = 0;
    for (size_t at = log.find("executing GetServerList done"); at != std::string::npos;
         at = log.find("executing GetServerList done", at + 1))
        ++done;
    EXPECT_EQ(done, 1u);
    while (g_redrawRunning.load())
        std::this_thread::sleep_for(10ms);
}

TEST_F(RefreshPipelineTest, DeadMasterWithAnEmptyCollectionEndsWithTheErrorStatus)
{
    // One game with a master server and one with an HTTP list: both kinds of failure must end in
    // the same status and outcome.
    for (int game : {GAME_Q3, GAME_ETQW}) {
        SCOPED_TRACE(Name(game));
        UseDeadMaster(game);
        g_currentGame = static_cast<GameIndex>(game);
        GetServerList(REFRESH_FULL);
        EXPECT_TRUE(StatusSeen("Error receiving " + Name(game) + " servers... UNSUCCESSFULL!"));
        EXPECT_FALSE(StatusSeen("Receiving " + Name(game) + " servers... DONE!"));
        EXPECT_TRUE(Records(game).empty());
        ASSERT_FALSE(m_ui.refreshEnds.empty());
        EXPECT_EQ(m_ui.refreshEnds.back(), std::make_pair(game, RefreshOutcome::Failed));
        EXPECT_TRUE(CloseEvent().IsSet());
    }
    while (g_redrawRunning.load())
        std::this_thread::sleep_for(10ms);
}

TEST_F(RefreshPipelineTest, FilteredRefreshScansOnlyWhatTheFilterShowsAndAsksNoMaster)
{
    ASSERT_TRUE(StartSimulator({"--servers", "q4=40", "--seed", "8"}));
    // The master works and would list all 40 servers, so a collection still at 20 afterwards shows
    // that it was left alone.
    UseSimulatedMaster(GAME_Q4);
    g_currentGame = GAME_Q4;
    // Half of the servers are known; the first quarter are favourites.
    int added = 0;
    for (const auto& [port, server] : ServersOf(GAME_Q4)) {
        if (added == 20)
            break;
        // The last argument marks a favourite: servers 0 to 9 in port order get it, 10 to 19 do
        // not, and the loop ends before the twentieth is added.
        const int32_t index = AddServer(GAME_Q4, "127.0.0.1", port, added < 10);
        ASSERT_GE(index, 0);
        ++added;
    }
    GameTable[GAME_Q4].ViewFlags = VIEW_FAVOURITES_OPEN;
    GetServerList(REFRESH_FILTERED);

    const std::vector<SERVER_INFO> records = Records(GAME_Q4);
    EXPECT_EQ(records.size(), 20u); // the master was not asked
    for (const SERVER_INFO& record : records) {
        if (record.bFavorite) {
            EXPECT_EQ(record.bAnswered, 1) << record.nPort;
        } else {
            // These servers are alive and would have answered, so a missing ping means that the
            // filter kept them out of the scan.
            EXPECT_EQ(record.dwPing, PING_NO_ANSWER) << record.nPort;
        }
    }
    EXPECT_TRUE(StatusSeen("Receiving " + Name(GAME_Q4) + " servers... DONE!"));
    while (g_redrawRunning.load())
        std::this_thread::sleep_for(10ms);
}
