// valtorin-query against the simulator's hostile forms: every refresh ends
// with one line per server, whatever the servers send and however often, a
// flooded master list stays within its cap, and memory stays bounded.
#include "QueryToolRun.h"
#include "SimTestKit.h"

#include "core/GameTable.h"
#include "protocol/MasterQuery.h"
#include "tools/sim/HostileForms.h"
#include "tools/sim/MasterEndpoint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The whole run's tools together: what the largest of them ever held.
constexpr long kMemoryBoundKb = 256 * 1024;

class QueryHostile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = fs::temp_directory_path().string() + "/vq-hostile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_userDir = pattern + "/";
    }
    void TearDown() override { fs::remove_all(m_userDir); }

    static std::string MasterOf(const sim::SimProcess& simulator, int game)
    {
        const sim::ManifestMaster* master = simulator.GetManifest().MasterOf(game);
        return master ? "127.0.0.1:" + std::to_string(master->port) : "no-master";
    }

    static long LargestChildKb()
    {
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        return usage.ru_maxrss;
    }

    std::string m_userDir;
};

} // namespace

TEST_F(QueryHostile, RefreshOfEveryHostileFormGivesOneLinePerServer)
{
    constexpr int kPerGame = 48; // six of each of the eight forms
    auto simulator = StartSim({"--servers", "q3=48,q4=48,warsow=48", "--malformed", "1", "--malformed-kinds",
                               "hostile", "--masters", "--brief-manifest", "--lifetime", "240"});
    ASSERT_TRUE(simulator);
    const std::pair<int, std::string> games[] = {{GAME_Q3, "q3"}, {GAME_Q4, "q4"}, {GAME_WARSOW, "warsow"}};
    for (const auto& [game, name] : games) {
        std::map<std::string, sim::ServerState> stateOf; // "127.0.0.1:port"
        for (const sim::ManifestServer* server : simulator->GetManifest().OfGame(game))
            stateOf[server->address + ":" + std::to_string(server->port)] = server->state;
        ASSERT_EQ(stateOf.size(), static_cast<size_t>(kPerGame));
        for (const char* engine : {"inflight", "threads"}) {
            SCOPED_TRACE(name + " " + engine);
            const RunResult run = RunQuery("--game " + name +
                                               " --refresh --master " + MasterOf(*simulator, game) +
                                               " --engine " + engine + " --timeout-ms 1500" +
                                               // One socket takes every reply: a try lost under a
                                               // flood of repeats is asked again.
                                               (std::string(engine) == "inflight" ? " --retries 2" : ""),
                                           m_userDir);
            EXPECT_EQ(run.exitCode, 0) << run.err;

            // One line of six fields per server, each server once; then the summary.
            std::istringstream lines(run.out);
            std::string line;
            std::map<std::string, std::string> seen; // address -> state column
            int others = 0;
            while (std::getline(lines, line)) {
                if (line.rfind("servers: ", 0) == 0) {
                    ++others;
                    continue;
                }
                std::vector<std::string> fields(1);
                for (char c : line) {
                    if (c == '\t')
                        fields.emplace_back();
                    else
                        fields.back().push_back(c);
                }
                ASSERT_EQ(fields.size(), 6u) << line;
                EXPECT_TRUE(stateOf.count(fields[0])) << line;
                EXPECT_TRUE(seen.emplace(fields[0], fields[1]).second) << "twice: " << line;
            }
            EXPECT_EQ(others, 1);
            EXPECT_EQ(seen.size(), stateOf.size());
            // A reply from a port that was not asked is no answer; the
            // content forms are answers, however odd.
            for (const auto& [address, state] : stateOf) {
                SCOPED_TRACE(address + " " + sim::StateName(state));
                if (state == sim::ServerState::OtherPort) {
                    EXPECT_EQ(seen[address], "dead");
                } else if (!sim::IsHostileWire(state)) {
                    EXPECT_EQ(seen[address], "answered");
                }
            }
        }
    }
    EXPECT_LT(LargestChildKb(), kMemoryBoundKb);
}

TEST_F(QueryHostile, FloodedMasterListStopsAtItsDatagramCap)
{
    auto simulator = StartSim({"--servers", "q3=20", "--master-flood", "100000", "--brief-manifest",
                               "--lifetime", "120"});
    ASSERT_TRUE(simulator);
    const RunResult run = RunQuery("--game q3 --master " + MasterOf(*simulator, GAME_Q3), m_userDir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    size_t listed = 0;
    for (char c : run.out)
        listed += c == '\n';
    // 100,020 addresses come in 511 datagrams; no more than the cap's worth are kept.
    EXPECT_GT(listed, 0u);
    EXPECT_LE(listed, MASTER_MAX_DATAGRAMS * sim::kQuake3EntriesPerDatagram);
    EXPECT_LT(LargestChildKb(), kMemoryBoundKb);
}
