// The in-flight scan against vltr-sim on loopback: it fills the same records
// as the worker threads, and stray, doubled and late replies, refused sends,
// removed records and a stop leave every record as one query would.
#include "ScanTestKit.h"

#include "TestPaths.h"
#include "core/ServerCollection.h"
#include "core/Text.h"
#include "protocol/Q3Query.h"
#include "protocol/Q4Query.h"
#include "protocol/Records.h"
#include "scan/InFlightScan.h"
#include "scan/RefreshFlags.h"
#include "scan/RetryDelay.h"
#include "scan/ScanEngine.h"
#include "scan/ScanPacer.h"
#include "scan/ScannedServer.h"
#include "scan/UdpScanTransport.h"
#include "tools/sim/SimProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<int32_t, int> g_afterEach; // nIndex -> calls

void CountAfterEach(int32_t nIndex)
{
    ++g_afterEach[nIndex];
}

SCAN_PROTOCOL Quake3Protocol(int game)
{
    SCAN_PROTOCOL protocol;
    protocol.request = std::string(Q3_RequestFor(game));
    protocol.begin = [](SERVER_INFO& record) { Q3_BeginQuery(record); };
    protocol.applyReply = [](SERVER_INFO& record, const char* reply, int32_t length, int32_t pingMs) {
        Q3_ApplyReply(record, reply, length, pingMs);
    };
    return protocol;
}

SCAN_PROTOCOL Quake4Protocol()
{
    SCAN_PROTOCOL protocol;
    protocol.request.assign(reinterpret_cast<const char*>(Q4_REQUEST), Q4_REQUEST_SIZE);
    protocol.begin = [](SERVER_INFO& record) { Q4_BeginQuery(record); };
    protocol.applyReply = [](SERVER_INFO& record, const char* reply, int32_t length, int32_t pingMs) {
        Q4_ApplyReply(record, reply, length, pingMs, {}, {}, Idtech4Form::Quake4);
    };
    return protocol;
}

// The real transport with faults put in: sends refused for want of buffers
// or only partly taken, every reply delivered twice, datagrams from an
// address nobody asked, and a hook on each receive.
class FaultyTransport final : public ScanTransport {
public:
    int refusals = 0;      // sends answered with ENOBUFS
    int strays = 0;        // datagrams from an unknown address handed out
    int strayLimit = 0;
    bool doubleReplies = false;
    bool refuseEveryThirdSend = false;
    std::function<void()> onReceive;

    int Send(std::string_view request, const SCAN_ENDPOINT* to, int count, int64_t& sentNs) override
    {
        ++m_sends;
        if (refuseEveryThirdSend && m_sends % 3 == 0) {
            ++refusals;
            return -ENOBUFS;
        }
        // The kernel takes only part of a batch now and then.
        const int part = refuseEveryThirdSend && count > 1 ? count / 2 : count;
        return m_real.Send(request, to, part, sentNs);
    }

    int Receive(SCAN_REPLY* out, int capacity, int waitMs) override
    {
        if (onReceive)
            onReceive();
        if (strays < strayLimit && capacity > 0) {
            ++strays;
            out[0] = SCAN_REPLY{};
            out[0].from = {0x7F000001, 9}; // 127.0.0.1:9, asked by no one
            out[0].arrivalNs = Clock();
            out[0].bytes = kStray;
            out[0].length = static_cast<int32_t>(std::strlen(kStray));
            return 1;
        }
        const int room = doubleReplies ? capacity / 2 : capacity;
        const int got = m_real.Receive(out, room, waitMs);
        if (!doubleReplies)
            return got;
        for (int i = 0; i < got; ++i)
            out[got + i] = out[i];
        return got * 2;
    }

    int64_t Clock() const override { return m_real.Clock(); }

private:
    static constexpr const char* kStray = "\xFF\xFF\xFF\xFFstatusResponse\n\\sv_hostname\\stray\n";
    UdpScanTransport m_real;
    int m_sends = 0;
};

class InFlightScanTest : public ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        g_afterEach.clear();
        SetScannedServerEffects(CountAfterEach, true);
        m_settings = TakeScanSettings();
        m_settings.rate = 20000;
        m_settings.inFlight = 4000;
        m_settings.retries = 1;
    }

    void TearDown() override
    {
        bStopScan.store(false);
        SetScannedServerEffects(nullptr, false);
        ScanTest::TearDown();
    }

    bool StartSimulator(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--lifetime", "120", "--brief-manifest"});
        std::string error;
        const bool started = m_sim.Start(VLTR_BUILD_BIN_DIR "/vltr-sim", args, &error);
        EXPECT_TRUE(started) << error;
        return started;
    }

    // Adds every simulated server of `game` as a record; returns the live ones.
    int AddSimulatedServers(int game)
    {
        int live = 0;
        for (const sim::ManifestServer* server : m_sim.GetManifest().OfGame(game)) {
            AddServer(game, server->address.c_str(), server->port, false);
            live += server->state == sim::ServerState::Dead ? 0 : 1;
        }
        return live;
    }

    const sim::ManifestServer* SimServer(int game, int32_t port) const
    {
        for (const sim::ManifestServer* server : m_sim.GetManifest().OfGame(game))
            if (server->port == port)
                return server;
        return nullptr;
    }

    static std::map<int32_t, SERVER_INFO> ByPort(int game)
    {
        std::map<int32_t, SERVER_INFO> byPort;
        for (const SERVER_INFO& record : Records(game))
            byPort[record.nPort] = record;
        return byPort;
    }

    SCAN_SETTINGS m_settings;
    sim::SimProcess m_sim;
};

// Every field a scan writes, compared between the two engines' records.
struct FieldCheck {
    const char* name;
    std::function<bool(const SERVER_INFO&, const SERVER_INFO&)> same;
};

#define SAME_NUMBER(f) {#f, [](const SERVER_INFO& a, const SERVER_INFO& b) { return a.f == b.f; }}
#define SAME_TEXT(f) \
    {#f, [](const SERVER_INFO& a, const SERVER_INFO& b) { return FieldText(a.f) == FieldText(b.f); }}

const std::vector<FieldCheck> kFieldChecks = {
    SAME_NUMBER(nIndex),       SAME_TEXT(szServerName),   SAME_TEXT(szAddress),
    SAME_NUMBER(dwIP),         SAME_NUMBER(nPort),        SAME_TEXT(szMapName),
    SAME_NUMBER(nPlayers),     SAME_NUMBER(nMaxPlayers),  SAME_TEXT(szCountry),
    SAME_TEXT(szMod),          SAME_NUMBER(wModFlag),     SAME_TEXT(szVersion),
    SAME_NUMBER(bNeedPass),    SAME_NUMBER(bPunkBuster),  SAME_NUMBER(cFailures),
    SAME_NUMBER(bNew),         SAME_NUMBER(bAnswered),    SAME_NUMBER(cPrivateClients),
    SAME_NUMBER(cCountryIndex), SAME_NUMBER(cGameIndex),  SAME_NUMBER(wGameType),
    SAME_TEXT(szGameType),     SAME_NUMBER(bPure),        SAME_NUMBER(bRanked),
    SAME_NUMBER(cBots),        SAME_TEXT(szCountryCode),  SAME_NUMBER(pPlayers),
    SAME_NUMBER(pServerRules), SAME_NUMBER(bFavorite),
    // Both measure the round trip; only whether there was one must agree.
    {"dwPing answered", [](const SERVER_INFO& a, const SERVER_INFO& b) {
         return (a.dwPing == PING_NO_ANSWER) == (b.dwPing == PING_NO_ANSWER);
     }},
};

} // namespace

TEST_F(InFlightScanTest, BothEnginesFillTheSameRecords)
{
    ASSERT_TRUE(StartSimulator({"--servers", "q3=60,warsow=40,et=40,q4=40", "--dead", "0.1",
                                "--malformed", "0.15", "--bare", "0.3", "--delay", "5-40",
                                "--seed", "11"}));
    AppSettings.MaxScanThreads = 64;
    // Long enough that no reply misses its first try, even under a sanitizer
    // that slows the simulator: the worker threads ask only once, and a reply
    // to a first try that comes after the second one went out cannot be told
    // from an answer to the second.
    AppSettings.SocketTimeoutSeconds = 2;
    AppSettings.SocketTimeoutUseconds = 0;
    for (int game : {GAME_Q3, GAME_WARSOW, GAME_ET, GAME_Q4}) {
        SCOPED_TRACE(GameTable[game].GameName);
        const bool idtech4 = game == GAME_Q4;
        SetScanCallbacks(
            [idtech4](SERVER_INFO* record, int timeoutMs) {
                return idtech4 ? Q4_QueryServer(record, timeoutMs, {}, {}, Idtech4Form::Quake4)
                               : Q3_QueryServer(record, timeoutMs);
            },
            nullptr, false);
        SetScanProtocol(idtech4 ? Quake4Protocol() : Quake3Protocol(game));

        // Records compare only when each engine heard every live server on its
        // first try. On a loaded machine the simulator can fall a whole time-out
        // behind; such a run says nothing about the engines, so it is run again
        // on fresh records, three times at most.
        int live = 0;
        auto scanUntilEveryLiveServerAnswersFirstTime = [&](int engine) {
            for (int attempt = 0; attempt < 3; ++attempt) {
                ClearAllServerLists();
                live = AddSimulatedServers(game);
                AppSettings.ScanEngine = engine;
                RunScan(game, nullptr);
                const std::vector<SERVER_INFO> records = Records(game);
                const auto answered = std::count_if(records.begin(), records.end(),
                                                    [](const SERVER_INFO& r) { return r.dwPing != PING_NO_ANSWER; });
                if (answered == live && LastScanCounts().recovered == 0)
                    return;
            }
        };
        scanUntilEveryLiveServerAnswersFirstTime(SCAN_ENGINE_THREADS);
        const auto threaded = ByPort(game);

        AppSettings.ScanRate = 20000;
        scanUntilEveryLiveServerAnswersFirstTime(SCAN_ENGINE_IN_FLIGHT);
        const auto inFlight = ByPort(game);
        const SCAN_COUNTS counts = LastScanCounts();

        EXPECT_EQ(counts.answered, live);
        EXPECT_EQ(counts.unmatched, 0);
        ASSERT_EQ(inFlight.size(), threaded.size());
        for (const auto& [port, expected] : threaded) {
            const SERVER_INFO& actual = inFlight.at(port);
            for (const FieldCheck& check : kFieldChecks)
                EXPECT_TRUE(check.same(expected, actual)) << "port " << port << ": " << check.name;
            const sim::ManifestServer* server = SimServer(game, port);
            ASSERT_NE(server, nullptr);
            if (actual.dwPing != PING_NO_ANSWER) {
                // The kernel's arrival time: never shorter than the simulated delay.
                EXPECT_GE(actual.dwPing, server->delayMs) << "port " << port;
                EXPECT_LT(actual.dwPing, 2000) << "port " << port;
            }
        }
    }
}

TEST_F(InFlightScanTest, StrayDoubledAndRefusedDatagramsLeaveOneResultPerServer)
{
    ASSERT_TRUE(StartSimulator({"--servers", "q3=120", "--dead", "0.25", "--delay", "2-20", "--seed", "3"}));
    const int live = AddSimulatedServers(GAME_Q3);
    const int dead = 120 - live;
    ASSERT_GT(dead, 0);
    const SCAN_PROTOCOL protocol = Quake3Protocol(GAME_Q3);
    m_settings.timeoutMs = 1000; // no live server may miss it, even under a sanitizer

    FaultyTransport transport;
    transport.refuseEveryThirdSend = true;
    transport.doubleReplies = true;
    transport.strayLimit = 5;
    const SCAN_COUNTS first = RunInFlightScan(GAME_Q3, nullptr, m_settings, protocol, transport);

    EXPECT_GT(transport.refusals, 0);
    EXPECT_EQ(first.queued, 120);
    EXPECT_EQ(first.answered, live);
    EXPECT_EQ(first.failed, dead) << "a refused send is never a dead server";
    // Silent servers are asked twice, everyone else once, refusals or not.
    EXPECT_EQ(first.sent, live + 2 * dead);
    EXPECT_EQ(first.recovered, 0);
    EXPECT_EQ(first.unmatched, 5);
    EXPECT_GE(first.dropped, live) << "each doubled reply is dropped";
    EXPECT_EQ(g_afterEach.size(), 120u);
    for (const auto& [index, calls] : g_afterEach)
        EXPECT_EQ(calls, 1) << "record " << index << " ended more than once";
    for (const SERVER_INFO& record : Records(GAME_Q3)) {
        const sim::ManifestServer* server = SimServer(GAME_Q3, record.nPort);
        ASSERT_NE(server, nullptr);
        const bool silent = server->state == sim::ServerState::Dead;
        EXPECT_EQ(record.cFailures, silent ? 1 : 0) << record.nPort;
        EXPECT_EQ(record.bAnswered, silent ? 0 : 1) << record.nPort;
        EXPECT_NE(FieldText(record.szServerName), "stray");
    }

    // The next scan knows which servers were silent and asks them only once.
    g_afterEach.clear();
    UdpScanTransport plain;
    const SCAN_COUNTS second = RunInFlightScan(GAME_Q3, nullptr, m_settings, protocol, plain);
    // A live server that missed its first try on a loaded machine is asked again.
    EXPECT_EQ(second.sent, 120 + second.recovered);
    EXPECT_EQ(second.answered, live);
    for (const SERVER_INFO& record : Records(GAME_Q3))
        EXPECT_EQ(record.cFailures, record.bAnswered ? 0 : 2) << record.nPort;
}

TEST_F(InFlightScanTest, RepliesForRemovedServersAreDroppedAndAStopEndsTheScan)
{
    ASSERT_TRUE(StartSimulator({"--servers", "q3=80", "--delay", "30", "--seed", "4"}));
    const SCAN_PROTOCOL protocol = Quake3Protocol(GAME_Q3);

    // The list is emptied while the queries are out.
    AddSimulatedServers(GAME_Q3);
    FaultyTransport emptying;
    emptying.onReceive = [] { ClearAllServerLists(); };
    const SCAN_COUNTS gone = RunInFlightScan(GAME_Q3, nullptr, m_settings, protocol, emptying);
    EXPECT_EQ(gone.gone, 80);
    EXPECT_EQ(gone.answered + gone.failed, 0);
    EXPECT_TRUE(Records(GAME_Q3).empty());
    EXPECT_TRUE(g_afterEach.empty());

    // A stop after the first replies ends the scan with the rest not written.
    AddSimulatedServers(GAME_Q3);
    m_settings.rate = 100; // 0.8 s for the whole list
    FaultyTransport stopping;
    stopping.onReceive = [] {
        if (!g_afterEach.empty())
            bStopScan.store(true);
    };
    const SCAN_COUNTS stopped = RunInFlightScan(GAME_Q3, nullptr, m_settings, protocol, stopping);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_GT(stopped.answered, 0);
    EXPECT_LT(stopped.answered, 80);
    int answered = 0;
    for (const SERVER_INFO& record : Records(GAME_Q3))
        answered += record.bAnswered;
    EXPECT_EQ(answered, stopped.answered);
    EXPECT_EQ(stopped.failed, 0) << "servers still out when stopped are not counted as silent";
}

namespace {

// A transport on a clock of its own, without sockets: each server's replies
// are scripted per try (arrival after that try's send), and the thread may
// read a reply only some time after it arrived, as a busy thread would.
class ScriptedTransport final : public ScanTransport {
public:
    struct Reply {
        int afterTry;      // 1 or 2
        int64_t arriveMs;  // after that try went out
        int64_t readLagMs; // the thread reads it this much later
    };
    std::map<uint16_t, std::vector<Reply>> script; // by port
    std::map<uint16_t, std::vector<int64_t>> sends; // each try's send time, by port
    std::vector<SCAN_ENDPOINT> strays;

    int Send(std::string_view, const SCAN_ENDPOINT* to, int count, int64_t& sentNs) override
    {
        sentNs = m_now;
        for (int i = 0; i < count; ++i) {
            std::vector<int64_t>& sent = sends[to[i].port];
            sent.push_back(m_now);
            const int attempt = static_cast<int>(sent.size());
            for (const Reply& r : script[to[i].port])
                if (r.afterTry == attempt)
                    m_pending.push_back({to[i], m_now + r.arriveMs * kMs, m_now + (r.arriveMs + r.readLagMs) * kMs});
        }
        return count;
    }

    // Milliseconds from a server's first try to its try `attempt` (1-based).
    int64_t TryAfterMs(uint16_t port, size_t attempt)
    {
        return (sends[port].at(attempt - 1) - sends[port].at(0)) / kMs;
    }

    int Receive(SCAN_REPLY* out, int capacity, int waitMs) override
    {
        for (const SCAN_ENDPOINT& from : strays)
            m_pending.push_back({from, m_now, m_now});
        strays.clear();
        int64_t next = m_now + static_cast<int64_t>(waitMs) * kMs;
        for (const Pending& p : m_pending)
            next = std::min(next, std::max(p.readAt, m_now));
        m_now = next;
        int got = 0;
        for (auto it = m_pending.begin(); it != m_pending.end() && got < capacity;) {
            if (it->readAt > m_now) {
                ++it;
                continue;
            }
            SCAN_REPLY& reply = out[got++];
            reply.from = it->from;
            reply.arrivalNs = it->arrival;
            reply.bytes = kReply;
            reply.length = static_cast<int32_t>(std::strlen(kReply));
            it = m_pending.erase(it);
        }
        return got;
    }

    int64_t Clock() const override { return m_now; }

    static constexpr int64_t kMs = 1000000;

private:
    struct Pending {
        SCAN_ENDPOINT from;
        int64_t arrival;
        int64_t readAt;
    };
    static constexpr const char* kReply =
        "\xFF\xFF\xFF\xFFstatusResponse\n\\sv_hostname\\scripted\\mapname\\q3dm17\n";
    int64_t m_now = 1000 * kMs;
    std::vector<Pending> m_pending;
};

} // namespace

// The kernel's arrival time, not the moment the thread reads a reply, decides
// which try a reply answers, whether it came in time and what ping it shows.
// The time-out runs from the first try, so a silent server costs one time-out.
TEST_F(InFlightScanTest, ArrivalTimesDecideWhichTryAReplyAnswers)
{
    struct Case {
        const char* name;
        std::vector<ScriptedTransport::Reply> replies;
        bool knownDown;
        int sends;
        bool answered;
        int32_t ping;
    };
    // Too few round trips are seen here to judge by: the second try goes half
    // the time-out (500 ms) after the first. Seven at a time keep the scan
    // running past the first time-outs: the last server goes out when the
    // first reply (at 30 ms) frees its place.
    const Case cases[] = {
        {"prompt reply", {{1, 50, 0}}, false, 1, true, 50},
        {"in time, read after the second try went out", {{1, 400, 300}}, false, 2, true, 400},
        // Known down, so no second try whose answer it could pass for.
        {"after the time-out", {{1, 1030, 0}}, true, 1, false, PING_NO_ANSWER},
        {"only the second try answers", {{2, 40, 0}}, false, 2, true, 40},
        {"the second try's answer after the first try's time-out", {{2, 520, 0}}, false, 2, false,
         PING_NO_ANSWER},
        {"answered twice", {{1, 30, 0}, {1, 35, 0}}, false, 1, true, 30},
        {"silent on its previous scan too", {}, true, 1, false, PING_NO_ANSWER},
        {"silent", {}, false, 2, false, PING_NO_ANSWER},
    };
    ScriptedTransport transport;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint16_t port = static_cast<uint16_t>(27960 + i);
        const int32_t nIndex = AddServer(GAME_Q3, "10.9.8.7", port, false);
        transport.script[port] = cases[i].replies;
        if (cases[i].knownDown) {
            SERVER_COLLECTION& servers = GameServers(GAME_Q3);
            std::lock_guard<std::mutex> lock(servers.lock);
            servers.vServers[static_cast<size_t>(nIndex)].cFailures = 1;
            servers.vServers[static_cast<size_t>(nIndex)].dwPing = PING_NO_ANSWER;
        }
    }
    transport.strays.push_back({0x0A090807, 9});
    m_settings.timeoutMs = 1000;
    m_settings.rate = 100000;
    m_settings.inFlight = static_cast<int>(std::size(cases)) - 1;
    const int64_t startNs = transport.Clock();

    const SCAN_COUNTS counts = RunInFlightScan(GAME_Q3, nullptr, m_settings, Quake3Protocol(GAME_Q3), transport);

    const std::vector<SERVER_INFO> records = Records(GAME_Q3);
    ASSERT_EQ(records.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const SERVER_INFO& record = records[i];
        const uint16_t port = static_cast<uint16_t>(record.nPort);
        ASSERT_EQ(transport.sends[port].size(), static_cast<size_t>(c.sends));
        if (c.sends == 2) {
            EXPECT_EQ(transport.TryAfterMs(port, 2), 500);
        }
        EXPECT_EQ(record.bAnswered, c.answered ? 1 : 0);
        EXPECT_EQ(record.dwPing, c.ping);
        EXPECT_EQ(FieldText(record.szServerName), c.answered ? "scripted" : "");
        EXPECT_EQ(record.cFailures, c.answered ? 0 : (c.knownDown ? 2 : 1));
    }
    EXPECT_EQ(counts.answered, 4);
    EXPECT_EQ(counts.recovered, 1) << "only the reply to the second try";
    EXPECT_EQ(counts.unmatched, 1);
    EXPECT_EQ(counts.dropped, 3) << "the two late replies and the second of two";
    EXPECT_EQ(g_afterEach.size(), std::size(cases));
    EXPECT_LE(transport.Clock() - startNs, 1032 * ScriptedTransport::kMs)
        << "the last silent server, sent at 30 ms, costs one time-out, its second try included";
}

// Once enough answers came, a silent server is asked again a little over the
// slowest round trip seen, not half the time-out later; with more tries
// allowed, each follows the one before by as much while time is left.
TEST_F(InFlightScanTest, NextTryFollowsTheRoundTripsSeen)
{
    ScriptedTransport transport;
    for (uint16_t port = 27000; port < 27048; ++port) {
        AddServer(GAME_Q3, "10.9.8.7", port, false);
        transport.script[port] = {{1, 150, 0}};
    }
    constexpr uint16_t kSilent = 28000;
    AddServer(GAME_Q3, "10.9.8.7", kSilent, false);
    m_settings.timeoutMs = 1000;
    m_settings.rate = 100000;
    m_settings.retries = 3;

    const SCAN_COUNTS counts = RunInFlightScan(GAME_Q3, nullptr, m_settings, Quake3Protocol(GAME_Q3), transport);

    EXPECT_EQ(counts.answered, 48);
    // Twice the 99th percentile (150 ms, counted to the next millisecond); a
    // fourth try at 906 ms would leave its answer too little of the time-out.
    ASSERT_EQ(transport.sends[kSilent].size(), 3u);
    EXPECT_EQ(transport.TryAfterMs(kSilent, 2), 302);
    EXPECT_EQ(transport.TryAfterMs(kSilent, 3), 604);
}

// Servers sending each reply fifty times flood the receive path: the rate
// is lowered. The same servers answering once leave it.
TEST_F(InFlightScanTest, RepeatedRepliesLowerTheRate)
{
    struct Case {
        const char* name;
        int game;
        std::vector<ScriptedTransport::Reply> replies; // of every tenth server
        bool lowered;
    };
    const std::vector<ScriptedTransport::Reply> repeated(50, {1, 20, 0});
    const Case cases[] = {
        {"each reply fifty times", GAME_Q3, repeated, true},
        {"each reply once", GAME_RTCW, {{1, 20, 0}}, false},
    };
    m_settings.timeoutMs = 1000;
    m_settings.rate = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport transport;
        constexpr int kServers = 400;
        for (int i = 0; i < kServers; ++i) {
            const uint16_t port = static_cast<uint16_t>(27000 + i);
            AddServer(c.game, "10.9.8.7", port, false);
            transport.script[port] = i % 10 == 0 ? c.replies : std::vector<ScriptedTransport::Reply>{{1, 20, 0}};
        }

        const SCAN_COUNTS counts =
            RunInFlightScan(c.game, nullptr, m_settings, Quake3Protocol(c.game), transport);

        EXPECT_EQ(counts.answered, kServers);
        EXPECT_EQ(counts.rate < m_settings.rate, c.lowered);
        // Later tests of this game start from the setting again.
        while (StartRateOf(c.game, m_settings.rate) < m_settings.rate)
            RememberScanRate(c.game, m_settings.rate, false, m_settings.rate);
    }
}

TEST(RetryDelayTest, TwiceTheSlowRoundTripsWithinFloorAndHalfTheTimeOut)
{
    constexpr int64_t kMs = 1000000;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int64_t>> roundTrips; // how many, how long (ms)
        int64_t delayMs;
    };
    const Case cases[] = {
        {"none seen yet", {}, 500},
        {"too few to judge", {{31, 100}}, 500},
        {"fast line: the floor", {{100, 20}}, 150},
        {"twice the 99th percentile", {{100, 100}}, 202},
        {"one straggler in a hundred", {{99, 20}, {1, 900}}, 150},
        {"slow tail: at most half the time-out", {{90, 20}, {10, 300}}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RetryDelay delay(1000 * kMs);
        for (const auto& [count, ms] : c.roundTrips)
            for (int i = 0; i < count; ++i)
                delay.Note(ms * kMs + kMs / 2);
        EXPECT_EQ(delay.Current(), c.delayMs * kMs);
    }
}

TEST(ScanPacerTest, LowersTheRateWhenManyAnswersNeededASecondTry)
{
    constexpr int64_t kSecond = 1000000000;
    struct Case {
        const char* name;
        int answers;
        int recoveredEvery; // every n-th answer came on a second try; 0 none
        bool lowered;
    };
    const Case cases[] = {
        {"no loss", 500, 0, false},
        {"one in fifty", 500, 50, false},
        {"one in ten", 500, 10, true},
        {"too few answers to judge", 40, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanPacer pacer(2000, 2000, kSecond, 0);
        for (int i = 1; i <= c.answers; ++i)
            pacer.NoteAnswer(c.recoveredEvery > 0 && i % c.recoveredEvery == 0, i);
        EXPECT_EQ(pacer.Lowered(), c.lowered);
        EXPECT_EQ(pacer.Rate() < 2000, c.lowered);
    }

    // Answers within the settling time after a change still show the old rate.
    ScanPacer pacer(2000, 2000, kSecond, 0);
    int lowerings = 0;
    for (int i = 0; i < 2000; ++i)
        lowerings += pacer.NoteAnswer(true, i * 1000) ? 1 : 0; // 2 ms in all
    EXPECT_EQ(lowerings, 1);
}

// Datagrams nobody asked for, by the thousand against a few answers, mean
// our receive buffer is overrun and the replies of others lost behind them.
TEST(ScanPacerTest, LowersTheRateWhenStrayDatagramsDrownTheAnswers)
{
    struct Case {
        const char* name;
        int answers;
        int straysPerAnswer;
        bool lowered;
    };
    const Case cases[] = {
        {"a server repeating its reply", 100, 20, true},
        {"a few strays among many answers", 2000, 2, false},
        {"a burst too small to matter", 10, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanPacer pacer(2000, 2000, 1000, 0);
        for (int i = 1; i <= c.answers; ++i) {
            pacer.NoteAnswer(false, i);
            for (int k = 0; k < c.straysPerAnswer; ++k)
                pacer.NoteStray(i);
        }
        EXPECT_EQ(pacer.Lowered(), c.lowered);
    }
}

TEST(ScanPacerTest, NoAmountOfLossLowersTheRateBelowATenthOfTheSetting)
{
    struct Case {
        int32_t start;
        int32_t setting;
        int32_t floor;
    };
    for (const Case& c : {Case{2000, 2000, 200}, Case{20000, 20000, 2000}, Case{50, 50, 10}, Case{10, 2000, 200}}) {
        SCOPED_TRACE(c.setting);
        ScanPacer pacer(c.start, c.setting, 0, 0);
        for (int i = 1; i <= 5000; ++i)
            pacer.NoteAnswer(true, i);
        EXPECT_TRUE(pacer.Lowered() || c.start == c.floor);
        EXPECT_EQ(pacer.Rate(), c.floor);
    }
}

TEST(ScanPacerTest, TokensFollowTheRateAndTheBurstIsTenMilliseconds)
{
    constexpr int64_t kMs = 1000000;
    ScanPacer pacer(1000, 1000, 0, 0);
    EXPECT_EQ(pacer.Available(0), 1) << "the first request goes at once";
    EXPECT_EQ(pacer.Available(5 * kMs), 6);
    EXPECT_EQ(pacer.RetriesAvailable(5 * kMs), 3) << "second tries at half the rate";
    pacer.Take(4, 3);
    EXPECT_EQ(pacer.Available(5 * kMs), 2) << "second tries count against the whole rate too";
    EXPECT_EQ(pacer.RetriesAvailable(5 * kMs), 0);
    EXPECT_EQ(pacer.WaitFor(false), 0);
    EXPECT_EQ(pacer.WaitFor(true), 1 * kMs + 1);
    pacer.Take(2);
    EXPECT_EQ(pacer.WaitFor(false), 1 * kMs + 1);
    EXPECT_EQ(pacer.Available(1000 * kMs), 10) << "a pause does not save up a flood";
    EXPECT_EQ(pacer.RetriesAvailable(1000 * kMs), 5);
}

TEST(ScanPacerTest, ASecondTryCanGoOutAtEveryRate)
{
    // Lowered far enough, a bucket of 10 ms holds less than one request: it
    // must still hold one second try, or the scan waits for it for ever.
    constexpr int64_t kSecond = 1000000000;
    for (int rate : {10, 155, 199, 200, 1000}) {
        SCOPED_TRACE(rate);
        ScanPacer pacer(rate, rate, 0, 0);
        ASSERT_EQ(pacer.Rate(), rate);
        EXPECT_GE(pacer.RetriesAvailable(kSecond), 1);
        pacer.Take(1, 1);
        EXPECT_LE(pacer.WaitFor(true), 2 * kSecond / rate + 1);
        EXPECT_GE(pacer.RetriesAvailable(kSecond + 2 * kSecond / rate + 1), 1);
    }
}

TEST(ScanPacerTest, NextRefreshStartsAtTheLoweredRateAndClimbsBack)
{
    constexpr int kGame = GAME_COD2;
    EXPECT_EQ(StartRateOf(kGame, 2000), 2000);
    RememberScanRate(kGame, 720, true, 2000);
    EXPECT_EQ(StartRateOf(kGame, 2000), 720);
    EXPECT_EQ(StartRateOf(GAME_COD, 2000), 2000) << "other games keep theirs";
    RememberScanRate(kGame, 720, false, 2000);
    EXPECT_EQ(StartRateOf(kGame, 2000), 1080);
    RememberScanRate(kGame, 1080, false, 2000);
    RememberScanRate(kGame, 1620, false, 2000);
    EXPECT_EQ(StartRateOf(kGame, 2000), 2000);
}
