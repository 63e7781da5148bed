// The engine against a real OpenArena server (ioquake3), run in a network
// namespace of its own with only loopback up, so it reaches no master: its
// bots, password and private slots read as the server reports them.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>

namespace {

constexpr char kServer[] = "/usr/games/openarena-server";

std::string Output(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::string Field(const std::string& json, const std::string& key)
{
    const std::string marker = "\"" + key + "\":";
    const size_t at = json.find(marker);
    if (at == std::string::npos)
        return "(missing)";
    const size_t start = at + marker.size();
    return json.substr(start, json.find_first_of(",}", start) - start);
}

} // namespace

TEST(RealServer, OpenArenaBotsPasswordAndPrivateSlotsReadAsReported)
{
    if (std::system("unshare -n true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unshare -n is not permitted here: a real server may run only in a "
                        "loopback-only network namespace";
    ASSERT_TRUE(std::filesystem::exists(kServer)) << kServer << " is missing (scripts/setup installs it)";

    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vltr-oa-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    // 3 bots, a password, 12 slots of which 2 private. The engine is asked
    // until the bots have joined (well under a second after the start; bots
    // added through bot_minplayers would come one per 10 s).
    const std::string script =
        "ip link set lo up || exit 1\n"
        "HOME='" + home.string() + "' " + kServer +
        " +set dedicated 1 +set net_port 27970 +set sv_master1 '' +set sv_master2 '' +set sv_master3 ''"
        " +set sv_maxclients 12 +set sv_privateClients 2 +set g_password secret"
        " +map oa_dm1 +addbot Sarge 1 +addbot Liz 1 +addbot Ayumi 1 >'" + home.string() + "/server.log' 2>&1 &\n"
        "server=$!\n"
        "for i in $(seq 1 100); do\n"
        "  reply=$(VALTORIN_USER_DIR='" + home.string() + "/user/' VALTORIN_COMMON_DIR='" + home.string() +
        "/common/' '" VLTR_BUILD_BIN_DIR "/valtorin-query' --game q3 --json 127.0.0.1:27970 2>/dev/null)\n"
        "  case \"$reply\" in *'\"cBots\":3'*) break;; esac\n"
        "  sleep 0.1\n"
        "done\n"
        "kill $server; wait $server 2>/dev/null\n"
        "printf '%s' \"$reply\"\n";
    const std::string scriptPath = (home / "run.sh").string();
    if (std::FILE* file = std::fopen(scriptPath.c_str(), "w")) {
        std::fputs(script.c_str(), file);
        std::fclose(file);
    }
    const std::string json = Output("unshare -n bash '" + scriptPath + "'");
    std::filesystem::remove_all(home);

    ASSERT_NE(json.find("\"bAnswered\":1"), std::string::npos) << json;
    EXPECT_EQ(Field(json, "nPlayers"), "3") << "the bots are players";
    EXPECT_EQ(Field(json, "cBots"), "3") << "bots are the players with ping 0";
    EXPECT_EQ(Field(json, "nMaxPlayers"), "10") << "public slots";
    EXPECT_EQ(Field(json, "cPrivateClients"), "2");
    EXPECT_EQ(Field(json, "bNeedPass"), "1");
    EXPECT_EQ(Field(json, "bPure"), "255") << "the status reply does not say";
    EXPECT_EQ(Field(json, "szGameType"), "\"Free For All\"");
}
