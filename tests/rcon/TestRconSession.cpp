// A console session against the loopback simulator's remote console, and
// against a bare loopback socket where the bytes themselves matter.
#include "TestPaths.h"
#include "support/Sandbox.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "rcon/RconPacket.h"
#include "rcon/RconSession.h"
#include "tools/sim/SimProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The log test searches for this text, so it must be one that could not turn up in the log for
// another reason.
constexpr const char* kPassword = "hunter2-Qz";

// What the console's list would hold (colour codes kept).
class ListOutput : public RconOutput {
public:
    void ClearLines() override
    {
        lines.clear();
        ++clears;
    }
    // Goes through RconConsoleLine, so a null piece is kept as "Unknown command" and the tests
    // compare what a user would read.
    void AddLine(const std::string* piece) override { lines.push_back(RconConsoleLine(piece, false)); }

    std::vector<std::string> lines;
    int clears = 0;
};

// Connect receives nothing but the record, so cGameIndex is what tells the session which packet
// form to use. All fields not set here are zero.
SERVER_INFO Record(int game, const std::string& address, uint16_t port)
{
    SERVER_INFO server{};
    CopyText(server.szAddress, address);
    server.nPort = port;
    server.cGameIndex = static_cast<int8_t>(game);
    return server;
}

// Every datagram of one answer: the first within two seconds, then those
// that follow closely.
int ReceiveAnswer(RconSession& session)
{
    int datagrams = 0;
    // The first call waits 2000 ms, and each one after a datagram 300 ms. The loop ends at the
    // first silence, so a complete answer costs one extra 300 ms wait, and no answer gives 0.
    for (int waitMs = 2000; session.Receive(waitMs); waitMs = 300)
        ++datagrams;
    return datagrams;
}

class RconSessionTest : public ::testing::Test {
protected:
    // The session logs into the sandbox's user folder, which has to exist before the first entry
    // is written.
    void SetUp() override { CreateFolderWithParents(m_sandbox.UserDir()); }

    // Starts the simulator with one server of each of `games`, its console on kPassword.
    void StartSim(const std::string& servers, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"--servers", servers, "--rcon-password", kPassword, "--lifetime", "60"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        // ASSERT_TRUE returns without a value, so this helper has to stay void.
        ASSERT_TRUE(m_sim.Start(VLTR_BUILD_BIN_DIR "/vltr-sim", args, &error)) << error;
    }
    // Takes the first server of the game; at(0) throws when StartSim was not asked for one, so a
    // test must name each game it uses.
    const sim::ManifestServer& ServerOf(int game) const { return *m_sim.GetManifest().OfGame(game).at(0); }

    std::string LogText() const { return ReadWholeFile(std::string(g_szUserDataFolder) + "Log.htm"); }

    // Members are destroyed in reverse order, so the simulator goes before the sandbox; keep this
    // order.
    Sandbox m_sandbox;
    sim::SimProcess m_sim;
};

// Runs the same command through both packet forms. The list must hold the map line, the column
// heads, one further fixed line and one line for each player, so a server with four players gives
// 3 + 4 = 7 lines.
TEST_F(RconSessionTest, StatusComesBackAsLinesInEveryFamilysForm)
{
    StartSim("et=1,etqw=1,q3=1,q4=1,cod4=1");
    for (int game : {GAME_ET, GAME_ETQW, GAME_Q3, GAME_Q4, GAME_COD4}) {
        const sim::ManifestServer& served = ServerOf(game);
        const SERVER_INFO server = Record(game, served.address, served.port);
        ListOutput output;
        RconSession session(output);
        ASSERT_EQ(session.Connect(&server), RCON_OK);
        ASSERT_EQ(session.SendCommand(kPassword, "status"), RCON_OK);
        ASSERT_GE(ReceiveAnswer(session), 1) << "game " << game;
        // Checked with ASSERT because the lines below index the list.
        ASSERT_GE(output.lines.size(), 3u) << "game " << game;
        EXPECT_EQ(output.lines[0], "map: " + served.map);
        EXPECT_EQ(output.lines[1], "num score ping name");
        EXPECT_EQ(output.lines.size(), 3u + served.playerList.size()) << "game " << game;
    }
}

// The C++ literal for the echo command stands for a\b\\c. The answer is cut at every backslash,
// and the empty piece between the last two is dropped, which leaves a, b and c.
TEST_F(RconSessionTest, RefusalsEmptyAnswersAndBackslashesShowAsTheConsoleShowsThem)
{
    StartSim("et=1,q4=1");
    const struct {
        int game;
        const char* password;
        const char* command;
        std::vector<std::string> lines;
    } cases[] = {
        {GAME_ET, "wrong", "status", {"Bad rconpassword."}},
        {GAME_Q4, "", "status", {"Bad rconpassword."}},
        {GAME_ET, kPassword, "no_such_command", {"Unknown command"}},
        {GAME_Q4, kPassword, "no_such_command", {"Unknown command"}},
        {GAME_ET, kPassword, "echo a\\b\\\\c", {"a", "b", "c"}},
        {GAME_Q4, kPassword, "echo ^1red", {"^1red"}},
    };
    for (const auto& c : cases) {
        const sim::ManifestServer& served = ServerOf(c.game);
        const SERVER_INFO server = Record(c.game, served.address, served.port);
        // A new list and session for each case, so the comparison sees the lines of this answer
        // alone.
        ListOutput output;
        RconSession session(output);
        ASSERT_EQ(session.Connect(&server), RCON_OK);
        ASSERT_EQ(session.SendCommand(c.password, c.command), RCON_OK);
        // The 300 ms of silence that ends ReceiveAnswer also shows that no second datagram
        // followed.
        EXPECT_EQ(ReceiveAnswer(session), 1);
        EXPECT_EQ(output.lines, c.lines) << c.command;
    }
}

TEST_F(RconSessionTest, AnAnswerInSeveralDatagramsArrivesWhole)
{
    // An oversized server's rules run past 10240 bytes: its serverinfo needs many datagrams.
    StartSim("q3=1", {"--malformed", "1", "--malformed-kinds", "oversized"});
    const sim::ManifestServer& served = ServerOf(GAME_Q3);
    const SERVER_INFO server = Record(GAME_Q3, served.address, served.port);
    ListOutput output;
    RconSession session(output);
    ASSERT_EQ(session.Connect(&server), RCON_OK);
    ASSERT_EQ(session.SendCommand(kPassword, "serverinfo"), RCON_OK);
    // More than ten datagrams for one command: a session that stopped listening after the first
    // would show only the start of the answer.
    EXPECT_GT(ReceiveAnswer(session), 10);
    // Keys and values alternate; the datagrams are cut between them, so none is split.
    EXPECT_EQ(output.lines.size(), 2u * static_cast<size_t>(served.rules));
}

// A loopback socket standing in for a server, to see the datagrams themselves.
class BareServer {
public:
    // Binds to port 0, so the kernel picks a free port and tests cannot collide on a fixed one.
    // getsockname then reports the port chosen, which ntohs turns into host byte order for the
    // record.
    BareServer()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        socklen_t size = sizeof at;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
        // Limits recv to 300 ms, so a test that expects silence gets an empty result and does not
        // block.
        timeval wait{0, 300000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~BareServer() { ::close(m_fd); }
    // Hands out one datagram per call, in order of arrival. Every failed recv, the timeout
    // included, becomes nullopt, while an empty datagram would give an empty string.
    std::optional<std::string> Next()
    {
        char buffer[2048];
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (got < 0)
            return std::nullopt;
        return std::string(buffer, static_cast<size_t>(got));
    }

    uint16_t port = 0;

private:
    int m_fd = -1;
};

// Only the exact text "cls" is handled in the console. "cls " with a space goes to the server like
// any other command, space included.
TEST_F(RconSessionTest, ClsClearsTheListAndReachesNoServer)
{
    BareServer bare;
    const SERVER_INFO server = Record(GAME_ET, "127.0.0.1", bare.port);
    ListOutput output;
    // Starts with a line in the list, since clearing an empty one would prove nothing.
    output.lines = {"old line"};
    RconSession session(output);
    ASSERT_EQ(session.Connect(&server), RCON_OK);
    EXPECT_EQ(session.SendCommand("pw", "cls"), RCON_OK);
    EXPECT_TRUE(output.lines.empty());
    EXPECT_EQ(output.clears, 1);
    EXPECT_EQ(bare.Next(), std::nullopt);
    // The next command is the first datagram the server sees.
    EXPECT_EQ(session.SendCommand("pw", "cls "), RCON_OK);
    EXPECT_EQ(bare.Next(), std::string("\xff\xff\xff\xffrcon \"pw\" cls "));
}

// After a refused Connect there is no socket, so an ordinary command fails. "cls" still succeeds
// because it needs no server, and the failed Connect leaves its entry in the log.
TEST_F(RconSessionTest, WithoutAServerNothingIsSent)
{
    ListOutput output;
    RconSession session(output);
    EXPECT_EQ(session.Connect(nullptr), RCON_NO_SERVER);
    EXPECT_EQ(session.SendCommand("pw", "status"), RCON_FAILED);
    EXPECT_EQ(session.SendCommand("pw", "cls"), RCON_OK); // the list still clears
    EXPECT_NE(LogText().find("RCON_Connect @ pServer==NULL"), std::string::npos);
}

TEST_F(RconSessionTest, AFailedSendClosesTheSocketForGood)
{
    uint16_t closedPort;
    {
        BareServer gone; // a port that was just free, now closed again
        // Only the number outlives this block; the destructor closes the socket, so nothing
        // listens on the port any more.
        closedPort = gone.port;
    }
    const SERVER_INFO server = Record(GAME_Q3, "127.0.0.1", closedPort);
    ListOutput output;
    RconSession session(output);
    // Connecting a datagram socket sends nothing, so this succeeds although the port is closed.
    ASSERT_EQ(session.Connect(&server), RCON_OK);
    // The first datagram brings back "port unreachable"; a later send reports it.
    int result = RCON_OK;
    // The error comes back after the send that caused it, so that first send can still report
    // success. Up to 20 tries, 10 ms apart, give it about 200 ms to arrive.
    for (int i = 0; i < 20 && result == RCON_OK; ++i) {
        result = session.SendCommand("pw", "status");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(result, RCON_FAILED);
    // The failed send has closed the socket, and the next command fails without a new Connect.
    EXPECT_EQ(session.Socket(), -1);
    EXPECT_EQ(session.SendCommand("pw", "status"), RCON_FAILED);
    EXPECT_NE(LogText().find("RCON_Disconnect()"), std::string::npos);
}

// Covers a full session, from Connect through a command and its answer to Disconnect, before the
// log is read.
TEST_F(RconSessionTest, ThePasswordNeverReachesTheLog)
{
    StartSim("et=1");
    const sim::ManifestServer& served = ServerOf(GAME_ET);
    const SERVER_INFO server = Record(GAME_ET, served.address, served.port);
    ListOutput output;
    RconSession session(output);
    ASSERT_EQ(session.Connect(&server), RCON_OK);
    ASSERT_EQ(session.SendCommand(kPassword, "status"), RCON_OK);
    ASSERT_GE(ReceiveAnswer(session), 1);
    session.Disconnect();
    const std::string log = LogText();
    // Proves that the session did write to the log; without this, a missing password could just
    // mean an empty log.
    EXPECT_NE(log.find("Recv packl"), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
}

} // namespace
