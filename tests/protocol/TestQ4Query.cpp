/*
 * Runs the whole Quake 4 and Quake Wars query over UDP on the loopback interface. A LoopbackServer
 * answers one request from its own thread with fixture bytes, while the query sends the request,
 * takes the ping, parses the reply and calls the receivers. The registered receivers write through
 * g_log into the fixture's ReceiverLog, so that pointer has to be set while they are registered.
 * The tests then check the record, the calls and the list ownership: after a query with detail
 * receivers they free the lists left on the record, and without them the record holds none.
 */
#include "protocol/Q4Query.h"

#include "Q4TestHelpers.h"
#include "protocol/CountryLookup.h"
#include "core/EventLog.h"
#include "core/Text.h"
#include "protocol/PlayerRuleLists.h"
#include "support/HexFixture.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace q4test;

namespace {

// A game server stand-in on 127.0.0.1 (ephemeral port): takes one request,
// keeps its bytes, then answers with `reply` (no answer when it is empty).
class LoopbackServer {
public:
    // `beforeReply` runs on the server thread, after the request is stored and before the answer
    // is sent, so what it touches must be guarded and must outlive this object.
    explicit LoopbackServer(std::vector<uint8_t> reply, std::function<void()> beforeReply = {})
        : m_reply(std::move(reply)), m_beforeReply(std::move(beforeReply))
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        // The port in the zeroed address is 0, which lets the system choose a free one.
        // getsockname then writes it back for Port().
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            // ADD_FAILURE because the ASSERT macros cannot be used in a constructor. The port
            // stays 0 and no thread starts, which is why joinable() is tested later.
            ADD_FAILURE() << "cannot bind a loopback UDP socket";
            return;
        }
        m_port = ntohs(address.sin_port);
        // Started last: the socket is bound by now, so a request that arrives before Serve polls
        // waits in the socket's queue.
        m_thread = std::thread([this] { Serve(); });
    }

    // Joins before closing, since Serve uses the socket until it returns.
    ~LoopbackServer()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }

    uint16_t Port() const { return m_port; }

    // The request as received; waits until the server is done.
    std::vector<uint8_t> Request()
    {
        // The join also makes m_request readable without a lock, because Serve has finished
        // writing it. A second call finds nothing to join and returns the same bytes.
        if (m_thread.joinable())
            m_thread.join();
        return m_request;
    }

private:
    void Serve()
    {
        pollfd pfd{m_socket, POLLIN, 0};
        // The limit of 5 seconds keeps the joins from hanging for good when a query sends nothing.
        if (::poll(&pfd, 1, 5000) <= 0)
            return;
        uint8_t buffer[2048];
        sockaddr_in peer{};
        socklen_t peerSize = sizeof(peer);
        ssize_t got = ::recvfrom(m_socket, buffer, sizeof(buffer), 0,
                                 reinterpret_cast<sockaddr*>(&peer), &peerSize);
        if (got <= 0)
            return;
        m_request.assign(buffer, buffer + got);
        if (m_beforeReply)
            m_beforeReply();
        if (!m_reply.empty())
            ::sendto(m_socket, m_reply.data(), m_reply.size(), 0,
                     reinterpret_cast<sockaddr*>(&peer), peerSize);
    }

    std::vector<uint8_t> m_reply;
    std::function<void()> m_beforeReply;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::vector<uint8_t> m_request;
    std::thread m_thread;
};

// What the registered family receivers saw.
struct ReceiverLog {
    // The receivers can run on two threads at once when the Quake 4 and Quake Wars queries
    // overlap.
    std::mutex lock;
    std::vector<int32_t> updated;
    std::vector<std::vector<PlayerRow>> players;
    std::vector<SERVER_INFO*> playerRecords;
    // When set, OnPlayersReceived puts this list in place of the record's rules.
    SERVER_RULES* replacementRules = nullptr;
    SERVER_RULES* displacedRules = nullptr;
};
ReceiverLog* g_log = nullptr;

void OnUpdated(int32_t nIndex)
{
    std::lock_guard<std::mutex> guard(g_log->lock);
    g_log->updated.push_back(nIndex);
}

void OnPlayers(PLAYER_INFO* players, SERVER_INFO* server)
{
    std::lock_guard<std::mutex> guard(g_log->lock);
    g_log->players.push_back(PlayerRows(players));
    g_log->playerRecords.push_back(server);
    if (g_log->replacementRules) {
        g_log->displacedRules = server->pServerRules;
        server->pServerRules = g_log->replacementRules;
    }
}

class Q4Query : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the receivers are registered, because they dereference g_log without a check.
        // TearDown undoes the two steps in reverse.
        g_log = &m_log;
        Q4_SetReceivers(OnUpdated, OnPlayers, nullptr);
    }
    void TearDown() override
    {
        Q4_SetReceivers(nullptr, nullptr, nullptr);
        g_log = nullptr;
    }

    // Ample for a loopback answer; short where the test waits for silence.
    static constexpr int kAnswerMs = 3000;
    static constexpr int kSilenceMs = 150;

    static SERVER_INFO Record(int game, uint16_t port)
    {
        SERVER_INFO record = ZeroRecord(game);
        CopyText(record.szAddress, "127.0.0.1");
        record.dwIP = 0x7F000001;
        record.nPort = port;
        record.nIndex = 42;
        // bNew, the ping of 123 and the country text are markers: a test can see from them whether
        // the query wrote the field or left it.
        record.bNew = 1;
        record.dwPing = 123;
        record.cCountryIndex = 20; // looked up already
        CopyText(record.szCountry, "stale");
        return record;
    }

    ReceiverLog m_log;
};

// Every field of a record, as it is saved.
std::vector<uint8_t> Image(const SERVER_INFO& record)
{
    uint8_t image[SERVER_INFO_FILE_SIZE];
    SerializeServerInfo(record, image);
    return std::vector<uint8_t>(image, image + sizeof(image));
}

const std::vector<uint8_t> kRequest = {0xFF, 0xFF, 'g', 'e', 't', 'I', 'n', 'f', 'o', 0, 1, 0, 0, 0};

// The detail view's path: both receivers passed, so the lists stay attached.
TEST_F(Q4Query, Quake4AnswerWithDetailReceivers)
{
    LoopbackServer server(LoadHexFixture("q4_players.hex"));
    SERVER_INFO record = Record(3, server.Port());
    record.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
    std::vector<std::vector<PlayerRow>> shownPlayers;
    std::vector<RuleRows> shownRules;

    int result = Q4_QueryServer(
        &record, kAnswerMs, [&](PLAYER_INFO* players) { shownPlayers.push_back(PlayerRows(players)); },
        [&](SERVER_RULES* rules) { shownRules.push_back(Rules(rules)); }, Idtech4Form::Quake4);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(server.Request(), kRequest);
    EXPECT_GE(record.dwPing, 0);
    EXPECT_LT(record.dwPing, 3000);
    EXPECT_EQ(record.bAnswered, 1);
    EXPECT_EQ(record.bNew, 0);
    EXPECT_EQ(record.cFailures, 0);
    EXPECT_STREQ(record.szVersion, "Quake4 V1.4.2 linux-x86 Oct 16 2007");
    EXPECT_STREQ(record.szServerName, "^1Valtorin ^7Arena");
    EXPECT_STREQ(record.szMapName, "q4dm1");
    EXPECT_EQ(record.nPlayers, 3);
    EXPECT_EQ(record.nMaxPlayers, 16);

    const std::vector<PlayerRow> expected = {{0, 45, 25000, "^1Dante", "ACE"},
                                             {1, 80, 3392, "Rook", ""},
                                             {6, 999, 65535, "Late Joiner", "[x]"}};
    ASSERT_EQ(shownPlayers.size(), 1u);
    EXPECT_EQ(shownPlayers[0], expected);
    ASSERT_EQ(shownRules.size(), 1u);
    EXPECT_EQ(shownRules[0].size(), 11u);
    ASSERT_EQ(m_log.players.size(), 1u);
    EXPECT_EQ(m_log.players[0], expected);
    EXPECT_EQ(m_log.playerRecords[0], &record);
    EXPECT_TRUE(m_log.updated.empty()); // only Q4_QueryAndNotify reports the row

    // The lists are still attached after the return and hold the same rows the receivers saw, so
    // the caller owns them now.
    EXPECT_EQ(PlayerRows(record.pPlayers), expected);
    EXPECT_EQ(Rules(record.pServerRules), shownRules[0]);

    // Looked up after the answer because the index said "not yet".
    SERVER_INFO lookedUp = record;
    // Looking up a copy gives the expected country without naming it, so the test does not depend
    // on the country data.
    LookUpCountry(lookedUp);
    EXPECT_STRNE(record.szCountry, "stale");
    EXPECT_STREQ(record.szCountry, lookedUp.szCountry);
    EXPECT_EQ(record.cCountryIndex, lookedUp.cCountryIndex);

    FreePlayerList(record.pPlayers);
    FreeRuleList(record.pServerRules);
}

// The scan path: no receivers of its own, lists released, row reported.
TEST_F(Q4Query, QuakeWarsScanReleasesListsAndReportsTheRow)
{
    LoopbackServer server(LoadHexFixture("etqw_bots_ranked.hex"));
    SERVER_INFO record = Record(1, server.Port());

    Q4_QueryAndNotify(&record, kAnswerMs, {}, {}, Idtech4Form::QuakeWars);

    EXPECT_EQ(server.Request(), kRequest);
    // Both detail receivers are empty here, so nobody would take the lists over and the query
    // releases them itself before it returns.
    EXPECT_EQ(record.pPlayers, nullptr);
    EXPECT_EQ(record.pServerRules, nullptr);
    EXPECT_EQ(record.nPlayers, 3);
    EXPECT_EQ(record.cBots, 2);
    EXPECT_EQ(record.bRanked, 1);
    EXPECT_STREQ(record.szGameType, "StopWatch");
    EXPECT_EQ(record.wGameType, 2);
    EXPECT_STREQ(record.szCountry, "stale"); // index 20: no new lookup
    ASSERT_EQ(m_log.players.size(), 1u);
    EXPECT_EQ(m_log.players[0].size(), 3u);
    EXPECT_EQ(m_log.players[0][1].team, "BOT");
    EXPECT_EQ(m_log.updated, std::vector<int32_t>{42});
}

TEST_F(Q4Query, EmptyServerCallsNoPlayerReceiver)
{
    LoopbackServer server(LoadHexFixture("etqw_empty_ranked.hex"));
    SERVER_INFO record = Record(1, server.Port());
    record.nPlayers = 7;
    int playerCalls = 0, ruleCalls = 0;

    EXPECT_EQ(Q4_QueryServer(
                  &record, kAnswerMs, [&](PLAYER_INFO*) { ++playerCalls; }, [&](SERVER_RULES*) { ++ruleCalls; },
                  Idtech4Form::QuakeWars),
              0);

    // No players means no call, for the detail receiver and the registered one alike, while the
    // rules are handed over as usual.
    EXPECT_EQ(playerCalls, 0);
    EXPECT_EQ(ruleCalls, 1);
    EXPECT_TRUE(m_log.players.empty());
    EXPECT_EQ(record.nPlayers, 0);
    EXPECT_EQ(record.bRanked, 1);
    EXPECT_EQ(record.bAnswered, 1);
    EXPECT_EQ(record.pPlayers, nullptr);
    EXPECT_EQ(Rules(record.pServerRules).size(), 2u); // kept for the detail view
    FreeRuleList(record.pServerRules);
}

TEST_F(Q4Query, DisconnectOnlySetsThePing)
{
    LoopbackServer server(LoadHexFixture("q4_disconnect.hex"));
    SERVER_INFO record = Record(3, server.Port());
    // Asks for a lookup, yet the index must stay as it is: a disconnect reply leads to no country
    // lookup, unlike a print reply in Q3_QueryServer.
    record.cCountryIndex = COUNTRY_NOT_LOOKED_UP;
    const SERVER_INFO before = record;
    int calls = 0;

    EXPECT_EQ(Q4_QueryServer(
                  &record, kAnswerMs, [&](PLAYER_INFO*) { ++calls; }, [&](SERVER_RULES*) { ++calls; },
                  Idtech4Form::Quake4),
              0);

    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(m_log.players.empty());
    EXPECT_NE(record.dwPing, 123);
    EXPECT_NE(record.dwPing, PING_NO_ANSWER);
    SERVER_INFO masked = record;
    // The new ping is put back to the old one, so the two images can be compared whole.
    masked.dwPing = before.dwPing;
    EXPECT_EQ(Image(masked), Image(before));
}

TEST_F(Q4Query, NoAnswerCountsAFailureAndStopsAt127)
{
    for (const auto& [failures, expected] :
         std::vector<std::pair<int8_t, int8_t>>{{0, 1}, {126, 127}, {127, 127}}) {
        SCOPED_TRACE(static_cast<int>(failures));
        LoopbackServer silent({});
        SERVER_INFO record = Record(3, silent.Port());
        record.cFailures = failures;

        EXPECT_EQ(Q4_QueryServer(&record, kSilenceMs, {}, {}, Idtech4Form::Quake4), 0);
        EXPECT_EQ(silent.Request(), kRequest);
        // 126 goes up to 127, the largest int8_t, and 127 stays. Adding one more would wrap to
        // -128.
        EXPECT_EQ(record.cFailures, expected);
        EXPECT_EQ(record.dwPing, PING_NO_ANSWER);
        EXPECT_EQ(record.bAnswered, 0);
        EXPECT_EQ(record.bNew, 1);
    }
    EXPECT_TRUE(m_log.players.empty());
}

TEST_F(Q4Query, NoRecordOrNoSocket)
{
    EXPECT_EQ(Q4_QueryServer(nullptr, kAnswerMs, {}, {}, Idtech4Form::Quake4), -1);
    Q4_QueryAndNotify(nullptr, kAnswerMs, {}, {}, Idtech4Form::Quake4);
    EXPECT_TRUE(m_log.updated.empty());

    // An empty host does not resolve: nothing about the record changes.
    SERVER_INFO record = Record(3, 28004);
    CopyText(record.szAddress, "");
    const SERVER_INFO before = record;
    EXPECT_EQ(Q4_QueryServer(&record, kAnswerMs, {}, {}, Idtech4Form::Quake4), -1);
    // A request that could not be sent is not held against the server: the ping of 123 and the
    // failure count stay.
    EXPECT_EQ(Image(record), Image(before));
}

TEST_F(Q4Query, ReplacedRuleListIsLoggedAndTheQueryGoesOn)
{
    Sandbox sandbox;
    SetLogFolder(sandbox.UserDir());
    // The folder is set first, so that the log started here is the one in the sandbox that is read
    // below.
    RestartEventLog();
    SERVER_RULES* replacement = NewRuleNode("other", "list");
    m_log.replacementRules = replacement;
    LoopbackServer server(LoadHexFixture("q4_players.hex"));
    SERVER_INFO record = Record(3, server.Port());

    EXPECT_EQ(Q4_QueryServer(&record, kAnswerMs, {}, {}, Idtech4Form::Quake4), 0);

    const std::string log = ReadWholeFile(sandbox.UserDir() + "Log.htm");
    const size_t at = log.find("Error at pServRules!=pSI->pServerRules");
    ASSERT_NE(at, std::string::npos) << log;
    // The line carries the colour of level 30.
    const size_t lineStart = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at);
    // Just the part of the line before the message is searched, since the colour on another line
    // would prove nothing.
    EXPECT_NE(log.substr(lineStart, at - lineStart).find(LogLevelColour(LOG_OPERATION)),
              std::string::npos)
        << log;
    // The swap does not stop the query: the record is still filled from the reply's own rules and
    // not from the replacement, which has no si_maxPlayers.
    EXPECT_EQ(record.bAnswered, 1);
    EXPECT_EQ(record.nMaxPlayers, 16);
    EXPECT_EQ(record.pPlayers, nullptr);
    EXPECT_EQ(record.pServerRules, nullptr); // the foreign list was not released
    EXPECT_EQ(Rules(replacement), (RuleRows{{"other", "list"}}));
    ASSERT_NE(m_log.displacedRules, nullptr);
    EXPECT_EQ(Rules(m_log.displacedRules).size(), 11u);
    FreeRuleList(replacement);
    FreeRuleList(m_log.displacedRules);
}

// Both servers hold their answers until both requests have arrived, so the
// two queries are in flight together; each still reads its own form.
TEST_F(Q4Query, Quake4AndQuakeWarsAtTheSameTime)
{
    // Declared before the servers, so that these locals are destroyed after the server destructors
    // have joined the threads that use them.
    std::mutex lock;
    std::condition_variable arrived;
    int waiting = 0;
    bool overlapped = true;
    auto meet = [&] {
        std::unique_lock<std::mutex> guard(lock);
        ++waiting;
        arrived.notify_all();
        // The 2 second limit lies below the 3 seconds of kAnswerMs. If the queries ran one after
        // the other, the first server would give up here, note it in `overlapped` and still answer
        // in time, so the test fails without hanging. The predicate also lets the second arrival
        // pass at once, as it finds 2 waiting.
        if (!arrived.wait_for(guard, std::chrono::seconds(2), [&] { return waiting == 2; }))
            overlapped = false;
    };
    LoopbackServer quake4(LoadHexFixture("q4_players.hex"), meet);
    LoopbackServer quakeWars(LoadHexFixture("etqw_bots_ranked.hex"), meet);
    SERVER_INFO q4 = Record(3, quake4.Port());
    SERVER_INFO qw = Record(1, quakeWars.Port());
    std::vector<PlayerRow> q4Players, qwPlayers;

    // Each thread writes its own record and row vector, which the test reads after the joins, so
    // these need no lock.
    std::thread first([&] {
        Q4_QueryServer(&q4, kAnswerMs, [&](PLAYER_INFO* p) { q4Players = PlayerRows(p); }, {},
                       Idtech4Form::Quake4);
    });
    std::thread second([&] {
        Q4_QueryServer(&qw, kAnswerMs, [&](PLAYER_INFO* p) { qwPlayers = PlayerRows(p); }, {},
                       Idtech4Form::QuakeWars);
    });
    first.join();
    second.join();

    EXPECT_TRUE(overlapped);
    ASSERT_EQ(q4Players.size(), 3u);
    EXPECT_EQ(q4Players[0], (PlayerRow{0, 45, 25000, "^1Dante", "ACE"}));
    ASSERT_EQ(qwPlayers.size(), 3u);
    EXPECT_EQ(qwPlayers[2], (PlayerRow{3, 0, 0, "Bot Beta", "BOT"}));
    EXPECT_EQ(qw.cBots, 2);
    EXPECT_STREQ(q4.szGameType, "Team DM");
    EXPECT_STREQ(qw.szGameType, "StopWatch");
    // A detail receiver was passed to both queries, so the lists left on the records are freed
    // here.
    for (SERVER_INFO* record : {&q4, &qw}) {
        FreePlayerList(record->pPlayers);
        FreeRuleList(record->pServerRules);
    }
}

} // namespace
