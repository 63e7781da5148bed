// valtorin-query --refresh end to end: the real executable runs the refresh
// pipeline against vltr-sim's master and servers.
#include "QueryToolRun.h"
#include "SimTestKit.h"

#include "core/GameTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs whole refreshes through the real tool: the master found by MasterOf hands out the list, the
// tool queries the servers on it, and the tests compare the printed counts with the simulator's
// manifest. Count finds states and JSON keys in the output, and AliveServers gives the number
// expected to answer. Together the tests cover both engines, JSON and text output, a repeated
// refresh and one stopped halfway. The fixture just makes and removes a folder; a test that needs
// a simulator starts its own.
class QueryRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = fs::temp_directory_path().string() + "/vq-refresh-XXXXXX";
        // mkdtemp writes the folder's real name over the X's, so it needs the string's own
        // writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_userDir = pattern + "/";
    }
    void TearDown() override { fs::remove_all(m_userDir); }

    static std::string MasterOf(const sim::SimProcess& simulator, int game)
    {
        const sim::ManifestMaster* master = simulator.GetManifest().MasterOf(game);
        // A game without a master yields a word that is no address, so the test does not read
        // through a null pointer.
        return master ? "127.0.0.1:" + std::to_string(master->port) : "no-master";
    }

    static int Count(const std::string& text, const std::string& what)
    {
        int count = 0;
        // The search moves on by one character, so overlapping matches would count too.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    static int AliveServers(const sim::SimProcess& simulator, int game)
    {
        int alive = 0;
        for (const sim::ManifestServer* server : simulator.GetManifest().OfGame(game))
            alive += server->state != sim::ServerState::Dead;
        return alive;
    }

    std::string m_userDir;
};

} // namespace

TEST_F(QueryRefresh, ListsEveryServerWithItsStateAndASummary)
{
    auto simulator = StartSim({"--servers", "q3=150,q4=60", "--dead", "0.3", "--seed", "9",
                               "--masters", "--brief-manifest", "--lifetime", "90"});
    ASSERT_TRUE(simulator);
    const int aliveQ3 = AliveServers(*simulator, GAME_Q3);
    // Both kinds of server must be present, or the counts of silent servers and repeated questions
    // below would prove nothing.
    ASSERT_GT(aliveQ3, 0);
    ASSERT_LT(aliveQ3, 150);

    const RunResult json = RunQuery("--game q3 --refresh --json --master " +
                                        MasterOf(*simulator, GAME_Q3) +
                                        " --engine inflight --rate 20000 --in-flight 100"
                                        " --retries 1 --timeout-ms 400 --repeat 2",
                                    m_userDir);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // The first refresh asked each silent server twice; the second knew them
    // and asked once. None answered only the second time.
    const std::string firstSent = std::to_string(aliveQ3 + 2 * (150 - aliveQ3));
    const std::string tail = ",\"recovered\":0,\"unmatched\":0,\"rate\":20000}";
    // The summary carries the last refresh's figures and stands before the list of refreshes,
    // whose first entry is checked next. If 105 of the 150 servers answer, the first refresh sends
    // 105 + 2 * 45 = 195 queries and the second 150.
    EXPECT_NE(json.out.find(",\"sent\":150" + tail + ",\n\"refreshes\":[{"), std::string::npos)
        << json.out.substr(json.out.size() > 600 ? json.out.size() - 600 : 0);
    EXPECT_NE(json.out.find(",\"sent\":" + firstSent + tail + ",{"), std::string::npos)
        << json.out.substr(json.out.size() > 600 ? json.out.size() - 600 : 0);
    // The servers are listed once although the refresh ran twice: this count and the next add up
    // to 150, not 300.
    EXPECT_EQ(Count(json.out, "\"bAnswered\":1"), aliveQ3);
    EXPECT_EQ(Count(json.out, "\"bAnswered\":0"), 150 - aliveQ3);
    EXPECT_EQ(Count(json.out, "\"players\""), 0);
    EXPECT_NE(json.out.find("\"summary\":{\"servers\":150,\"answered\":" + std::to_string(aliveQ3) +
                            ",\"dead\":" + std::to_string(150 - aliveQ3) + ",\"wall_ms\":"),
              std::string::npos)
        << json.out.substr(json.out.size() > 200 ? json.out.size() - 200 : 0);

    const int aliveQ4 = AliveServers(*simulator, GAME_Q4);
    // The second half takes the other engine and the text output, where the state stands between
    // two tabs; the tabs keep the summary's own "answered" and "dead" out of the counts.
    const RunResult text = RunQuery("--game q4 --refresh --master " + MasterOf(*simulator, GAME_Q4) +
                                        " --engine threads --threads 32 --pause-ms 0 --timeout-ms 400",
                                    m_userDir);
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(Count(text.out, "\tanswered\t"), aliveQ4);
    EXPECT_EQ(Count(text.out, "\tdead\t"), 60 - aliveQ4);
    EXPECT_NE(text.out.find("servers: 60, answered: " + std::to_string(aliveQ4) +
                            ", dead: " + std::to_string(60 - aliveQ4) + ", wall time: "),
              std::string::npos)
        << text.out;
}

TEST_F(QueryRefresh, StopAfterCancelsTheScanAndLeavesTheRestUnscanned)
{
    // With a delay of 300 ms, two threads finish about 2 * 1.5 / 0.3 = 10 servers before the stop.
    // The limit of 40 below leaves room for uneven timing and still shows that the scan was cut
    // short.
    auto simulator = StartSim({"--servers", "q3=100", "--delay", "300", "--seed", "10", "--masters",
                               "--brief-manifest", "--lifetime", "90"});
    ASSERT_TRUE(simulator);
    // The master phase ends a grace after the list's end marker; the stop
    // comes about 1.5 s into the scan of two worker threads.
    const RunResult run = RunQuery("--game q3 --refresh --master " + MasterOf(*simulator, GAME_Q3) +
                                       " --engine threads --threads 2 --pause-ms 0 --timeout-ms 1000"
                                       " --stop-after 1.75",
                                   m_userDir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const int answered = Count(run.out, "\tanswered\t");
    EXPECT_GT(answered, 0);
    EXPECT_LT(answered, 40);
    EXPECT_EQ(Count(run.out, "\tnot scanned\t"), 100 - answered);
    // Servers the stop left out are not counted as dead, and the timeout of 1000 ms is long enough
    // for the delayed answers.
    EXPECT_NE(run.out.find("servers: 100, answered: " + std::to_string(answered) + ", dead: 0"),
              std::string::npos)
        << run.out;
}

TEST_F(QueryRefresh, BadArgumentsAreRefused)
{
    // The numbers lie just outside what is accepted, such as 0 and 257 threads or a pause of 1001
    // ms. The lines also pair games with the wrong kind of master: etqw is refused with --master,
    // q3 with --master-url.
    ExpectBadArguments({
        "--game q3 --refresh 127.0.0.1",
        "--game q3 --threads 4 --master 127.0.0.1:27950",
        "--game q3 --refresh --threads 0",
        "--game q3 --refresh --threads 257",
        "--game q3 --refresh --pause-ms 1001",
        "--game q3 --refresh --timeout-ms 0",
        "--game q3 --refresh --timeout-ms ten",
        "--game q3 --refresh --stop-after -1",
        "--game q3 --refresh --stop-after 1.2.3",
        "--game etqw --refresh --master 127.0.0.1:27950",
        "--game q3 --refresh --master-url http://127.0.0.1:9/",
        "--refresh",
    }, m_userDir);
}
