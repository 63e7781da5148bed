// The scan scheduler with a stand-in query: which records are taken, how
// many workers start and are awaited, and what a refused or portless record does.
#include "ScanTestKit.h"

#include "browse/ServerFilter.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "platform/Event.h"
#include "protocol/Records.h"
#include "core/ServerCollection.h"
#include "scan/RefreshFlags.h"
#include "scan/ScanScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// Tests fill one game's list with loopback records, run Initilize_Rescan2, and then check what the
// workers left behind: the call counters, the written records and the event log. FakeQuery and the
// after-each receiver run on worker threads. The counters are read without g_callsMutex once the
// scan returns, which holds only while the scan waits for its workers. The fixture clears the
// counters before each test, so a test that scans more than once must clear whatever it checks
// again.
constexpr int kGame = GAME_Q3;

// Calls of the stand-in query, by nIndex, and the time-outs it was given.
std::mutex g_callsMutex;
std::map<int32_t, int> g_queryCalls;
std::set<std::thread::id> g_queryThreads;
std::set<int> g_queryTimeouts;
std::atomic<int> g_afterEachCalls{0};

// The lock covers only the shared containers. The record is written outside it, which relies on no
// two workers holding the same record.
int FakeQuery(SERVER_INFO* record, int timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(g_callsMutex);
        ++g_queryCalls[record->nIndex];
        g_queryThreads.insert(std::this_thread::get_id());
        g_queryTimeouts.insert(timeoutMs);
    }
    // Derived from the index so that a result written to the wrong record shows up: the record
    // with nIndex 7 must end with dwPing 17.
    record->dwPing = 10 + record->nIndex;
    record->bAnswered = 1;
    // Sleeping after the lock is released lets queries overlap. With 300 records a lone worker
    // would need at least 600 ms, so others get their share.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return 0;
}

void CountAfterEach(int32_t)
{
    ++g_afterEachCalls;
}

class ScanSchedulerTest : public ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        g_queryCalls.clear();
        g_queryThreads.clear();
        g_queryTimeouts.clear();
        g_afterEachCalls = 0;
        SetScanCallbacks(FakeQuery, CountAfterEach, true);
    }

    // Consecutive ports keep the endpoints distinct at one address: three servers from 20000 get
    // 20000, 20001 and 20002.
    static void AddServers(int count, int firstPort = 20000)
    {
        for (int i = 0; i < count; ++i)
            AddServer(kGame, "127.0.0.1", firstPort + i, false);
    }
};

} // namespace

TEST_F(ScanSchedulerTest, EveryQueuedRecordIsQueriedOnceAndWrittenBack)
{
    AddServers(300);
    AppSettings.MaxScanThreads = 16;
    Initilize_Rescan2(kGame, nullptr);

    // The size shows that no record was missed; the counts below show that none was taken twice.
    EXPECT_EQ(g_queryCalls.size(), 300u);
    for (const auto& [index, calls] : g_queryCalls)
        EXPECT_EQ(calls, 1) << "record " << index;
    for (const SERVER_INFO& record : Records(kGame)) {
        EXPECT_EQ(record.dwPing, 10 + record.nIndex);
        EXPECT_EQ(record.bAnswered, 1);
    }
    EXPECT_EQ(g_afterEachCalls.load(), 300);
    // A range, because the system decides which threads get work before the queue is empty.
    EXPECT_GT(g_queryThreads.size(), 1u);
    EXPECT_LE(g_queryThreads.size(), 16u);
    EXPECT_EQ(m_ui.progressMaximum, 300);
    EXPECT_EQ(m_ui.progressPosition, 300);
    EXPECT_EQ(m_ui.lastScanText, "Waiting for threads to die!");
    EXPECT_TRUE(GameServers(kGame).vScanQueue.empty());
    EXPECT_NE(LogText().find("Prepare to scan 300 servers of a total 300."), std::string::npos);
}

TEST_F(ScanSchedulerTest, WorkerCountFollowsTheSettingAndTheQueue)
{
    struct Case {
        int servers;
        int32_t setting;
        int expectedWorkers;
        int expectedSetting; // as logged after bounding
    };
    // The setting is first bounded to 1..256, then the queue length caps the workers: 1000 becomes
    // 256 and 300 servers use them all, -7 becomes 1, while 5 servers under a setting of 32 start
    // only 5.
    const Case cases[] = {
        {0, 32, 0, 32}, {5, 32, 5, 32}, {100, 32, 32, 32},
        {3, 0, 1, 1},   {3, -7, 1, 1},  {300, 1000, 256, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.servers) + " servers, setting " + std::to_string(c.setting));
        ClearAllServerLists();
        g_queryCalls.clear();
        g_queryThreads.clear();
        // Without a fresh log, a "Thread created!" line from an earlier case could satisfy or
        // break the searches below.
        RestartEventLog();
        AddServers(c.servers);
        AppSettings.MaxScanThreads = c.setting;
        Initilize_Rescan2(kGame, nullptr);

        const std::string log = LogText();
        // Workers are logged from 0, so five workers must log 4 and must not log 5. The closing
        // "<" keeps 3 from matching 31.
        const std::string last = "Thread created! " + std::to_string(c.expectedWorkers - 1) + "<";
        const std::string beyond = "Thread created! " + std::to_string(c.expectedWorkers) + "<";
        // With no workers this text would ask for number -1; only the absence of worker 0 is
        // checked then.
        if (c.expectedWorkers > 0) {
            EXPECT_NE(log.find(last), std::string::npos);
        }
        EXPECT_EQ(log.find(beyond), std::string::npos);
        EXPECT_NE(log.find("MAX_THREADS " + std::to_string(c.expectedSetting) + ", "),
                  std::string::npos);
        EXPECT_EQ(g_queryCalls.size(), static_cast<size_t>(c.servers));
        EXPECT_LE(g_queryThreads.size(), static_cast<size_t>(c.expectedWorkers));
    }
}

// The second wait starts at index 64 and covers the remaining 100 - 64 = 36 workers.
TEST_F(ScanSchedulerTest, HundredWorkersAreAwaitedInBatchesOf64And36)
{
    AddServers(100);
    AppSettings.MaxScanThreads = 100;
    Initilize_Rescan2(kGame, nullptr);

    const std::string log = LogText();
    EXPECT_NE(log.find("iWaitIndex: 0, iWaitIndex+max: 64, dwMaxThreads: 100, nThreads: 100, max:64"),
              std::string::npos);
    EXPECT_NE(log.find(">iWaitIndex: 64, iWaitIndex+max: 100, dwMaxThreads: 100, nThreads: 100, max:36"),
              std::string::npos);
    EXPECT_EQ(g_queryCalls.size(), 100u);
}

namespace {

// Accepts the first `g_acceptedCalls` calls (the queue being built), refuses the rest.
std::atomic<int> g_predicateCalls{0};
int g_acceptedCalls = 0;

bool AcceptWhileQueueing(const SERVER_INFO&)
{
    // The old count is compared: with 8 accepted calls, counts 0 to 7 pass and the ninth call is
    // refused. This needs exactly one call per record while the queue is built.
    return g_predicateCalls++ < g_acceptedCalls;
}

bool AcceptEvenPorts(const SERVER_INFO& record)
{
    return record.nPort % 2 == 0;
}

} // namespace

TEST_F(ScanSchedulerTest, PredicateChoosesTheQueueAndARefusalLaterSkipsTheQuery)
{
    // Ports 20000 to 20019, ten of them even.
    AddServers(20);
    Initilize_Rescan2(kGame, AcceptEvenPorts);
    EXPECT_EQ(g_queryCalls.size(), 10u);
    for (const SERVER_INFO& record : Records(kGame))
        EXPECT_EQ(record.bAnswered, record.nPort % 2 == 0 ? 1 : 0) << record.nPort;

    // The filter changes once the queue is built: nothing is queried or
    // written, but every taken server still reaches the after-each receiver.
    ClearAllServerLists();
    g_queryCalls.clear();
    g_afterEachCalls = 0;
    AddServers(8);
    g_predicateCalls = 0;
    // Equal to the number of servers, so all of them enter the queue and the workers' own checks
    // are the first to be refused.
    g_acceptedCalls = 8;
    Initilize_Rescan2(kGame, AcceptWhileQueueing);
    EXPECT_TRUE(g_queryCalls.empty());
    EXPECT_EQ(g_afterEachCalls.load(), 8);
    for (const SERVER_INFO& record : Records(kGame))
        EXPECT_EQ(record.dwPing, PING_NO_ANSWER);
}

namespace {

// The 20th server's worker holds still until "Set default" has run on another
// thread, so the reset lands in the middle of the scan.
Event g_twentiethTaken;
Event g_defaultsSet;

void WaitForDefaultsAtTheTwentieth(int32_t)
{
    // The atomic increment gives 20 to a single call, so one worker waits while the others carry
    // on.
    if (++g_afterEachCalls == 20) {
        g_twentiethTaken.Set();
        g_defaultsSet.Wait();
    }
}

} // namespace

TEST_F(ScanSchedulerTest, DefaultsSetDuringAScanApplyFromTheNextScanOn)
{
    AddServers(200);
    AppSettings.MaxScanThreads = 4;
    // Both events are cleared before the thread starts; a signal left set would let a wait pass
    // before its turn.
    g_twentiethTaken.Reset();
    g_defaultsSet.Reset();
    SetScanCallbacks(FakeQuery, WaitForDefaultsAtTheTwentieth, false);
    // This thread wakes only at the twentieth after-each call, so a scan with fewer calls would
    // leave the join below hanging.
    std::thread optionsDialog([] {
        g_twentiethTaken.Wait();
        SetDefaultSettings();
        g_defaultsSet.Set();
    });
    Initilize_Rescan2(kGame, nullptr);
    optionsDialog.join();

    // The scan kept its place in the queue and the time-out it started with.
    EXPECT_EQ(g_queryCalls.size(), 200u);
    for (const auto& [index, calls] : g_queryCalls)
        EXPECT_EQ(calls, 1) << "record " << index;
    // One value in the set means that no query saw the new default; a worker that read the setting
    // again would have added 1000.
    EXPECT_EQ(g_queryTimeouts, (std::set<int>{300}));

    // The next scan reads the defaults: one second.
    g_queryTimeouts.clear();
    AppSettings.ScanPause = 0;
    SetScanCallbacks(FakeQuery, CountAfterEach, false);
    Initilize_Rescan2(kGame, nullptr);
    EXPECT_EQ(g_queryTimeouts, (std::set<int>{1000}));
}

TEST_F(ScanSchedulerTest, RecordWithoutPortEndsTheWorkerThatTookIt)
{
    AddServers(3);
    AddServer(kGame, "127.0.0.1", 0, false); // a known address typed without a port
    AddServers(3, 21000);
    ASSERT_EQ(Records(kGame).size(), 7u);
    // With one worker nobody else can take the records behind the portless one, so the count of 3
    // is exact.
    AppSettings.MaxScanThreads = 1;
    Initilize_Rescan2(kGame, nullptr);
    // The single worker stops at the portless record; the rest stay unscanned.
    EXPECT_EQ(g_queryCalls.size(), 3u);
    // Index 3 is the portless record and index 4 the first one after it, on port 21000.
    EXPECT_EQ(Records(kGame)[4].bAnswered, 0);
}

TEST_F(ScanSchedulerTest, StopRequestLeavesUntakenServersAsTheyWere)
{
    AddServers(200);
    AppSettings.MaxScanThreads = 2;
    // Even without a pause, two workers need at least 100 x 2 ms = 200 ms for 200 records, so the
    // stop at 150 ms comes before the end.
    AppSettings.ScanPause = 20;
    // The request has to come from another thread, since Initilize_Rescan2 blocks this one until
    // the scan is over.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        bStopScan.store(true);
    });
    Initilize_Rescan2(kGame, nullptr);
    stopper.join();
    // The flag is global and would carry over into later scans. It is cleared after the join, when
    // the stopper can no longer set it.
    bStopScan.store(false);

    const size_t taken = g_queryCalls.size();
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, 200u);
    size_t answered = 0;
    for (const SERVER_INFO& record : Records(kGame))
        answered += record.bAnswered;
    // Equality means that each query already begun was finished and written back, and that no
    // untaken record was marked.
    EXPECT_EQ(answered, taken);
}
