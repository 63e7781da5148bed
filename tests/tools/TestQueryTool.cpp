// valtorin-query end to end: the real executable queries servers of every
// game served by the real vltr-sim, and its JSON must carry what each server
// reported according to the simulator's manifest.
#include "tools/sim/SimProcess.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out;
};

RunResult RunQuery(const std::string& args, const std::string& userDir)
{
    std::string command = "VALTORIN_USER_DIR='" + userDir + "' VALTORIN_COMMON_DIR='" + userDir +
                          "common/' " VLTR_BUILD_BIN_DIR "/valtorin-query " + args + " 2>/dev/null";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Json(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The bare map name idTech 4 servers' map paths are shown as.
std::string BareMap(std::string map)
{
    if (map.find('/') == std::string::npos)
        return map;
    map = map.substr(0, map.find('.'));
    return map.substr(map.find('/') + 1);
}

class QueryTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vq-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_userDir = pattern + "/";
    }
    void TearDown() override { std::filesystem::remove_all(m_userDir); }

    std::string m_userDir;
};

} // namespace

TEST_F(QueryTool, JsonCarriesWhatEachGamesServerReported)
{
    sim::SimProcess simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start(VLTR_BUILD_BIN_DIR "/vltr-sim",
                                {"--servers", "2", "--seed", "7", "--lifetime", "60"}, &error))
        << error;

    int checked = 0;
    for (const sim::ManifestServer& server : simulator.GetManifest().servers) {
        SCOPED_TRACE(server.protocol + " port " + std::to_string(server.port));
        RunResult run = RunQuery("--json --game " + server.protocol + " 127.0.0.1:" +
                                     std::to_string(server.port),
                                 m_userDir);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const std::string& json = run.out;
        bool idTech4 = server.game == 1 || server.game == 3;
        int maxPlayers = idTech4 ? server.maxClients : server.maxClients - server.privateClients;
        std::string map = idTech4 ? BareMap(server.map) : server.map;

        EXPECT_NE(json.find("\"szServerName\":" + Json(server.hostname.substr(0, 99))), std::string::npos) << json;
        EXPECT_NE(json.find("\"szMapName\":" + Json(map.substr(0, 39))), std::string::npos) << json;
        EXPECT_NE(json.find("\"nPlayers\":" + std::to_string(server.players) + ","), std::string::npos) << json;
        EXPECT_NE(json.find("\"nMaxPlayers\":" + std::to_string(maxPlayers) + ","), std::string::npos) << json;
        EXPECT_NE(json.find("\"bNeedPass\":" + std::to_string(server.needPass) + ","), std::string::npos) << json;
        EXPECT_NE(json.find("\"bAnswered\":1"), std::string::npos) << json;
        for (const sim::ManifestPlayer& player : server.playerList)
            EXPECT_NE(json.find("\"szName\":" + Json(player.name)), std::string::npos) << player.name;
        ++checked;
    }
    EXPECT_EQ(checked, 18);
}

TEST_F(QueryTool, ExitCodesTellAnswerSilenceAndBadArguments)
{
    sim::SimProcess simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start(VLTR_BUILD_BIN_DIR "/vltr-sim",
                                {"--servers", "q3=2", "--dead", "0.5", "--lifetime", "60"}, &error))
        << error;
    const sim::ManifestServer* dead = nullptr;
    const sim::ManifestServer* alive = nullptr;
    for (const sim::ManifestServer& server : simulator.GetManifest().servers)
        (server.state == sim::ServerState::Dead ? dead : alive) = &server;
    ASSERT_TRUE(dead && alive);

    EXPECT_EQ(RunQuery("--game q3 127.0.0.1:" + std::to_string(alive->port), m_userDir).exitCode, 0);
    RunResult silent = RunQuery("--game q3 127.0.0.1:" + std::to_string(dead->port), m_userDir);
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(RunQuery("--game q3 host.invalid:27960", m_userDir).exitCode, 1);

    for (const char* bad : {"--game nosuchgame 127.0.0.1", "--game q3", "127.0.0.1",
                            "--game q3 127.0.0.1:70000", "--bogus"})
        EXPECT_EQ(RunQuery(bad, m_userDir).exitCode, 2) << bad;
}
