// valtorin-query's master lists end to end: the real executable asks the real
// vltr-sim's masters (UDP for the Quake III family and Quake 4, HTTP for ET
// Quake Wars) and must list exactly the servers the manifest says they serve.
#include "QueryToolRun.h"
#include "SimTestKit.h"

#include "core/GameTable.h"
#include "tools/sim/Manifest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Entries of one full Quake III-family master datagram.
constexpr int kFullDatagramEntries = 196;
// Master games of the shared simulator; et's master stays silent.
constexpr int kQuake3Game = GAME_Q3;
constexpr int kSilentGame = GAME_ET;

std::set<std::string> ServedAddresses(const sim::Manifest& manifest, int game)
{
    std::set<std::string> out;
    for (const sim::ManifestServer* server : manifest.OfGame(game))
        out.insert(server->address + ":" + std::to_string(server->port));
    return out;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A JSON array of plain strings (what the tool prints, nothing more); null
// for anything else, trailing newline allowed.
std::optional<std::vector<std::string>> JsonStringArray(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    auto peek = [&] { return at < text.size() ? text[at] : '\0'; };
    if (peek() != '[')
        return std::nullopt;
    ++at;
    if (peek() == ']') {
        ++at;
    } else {
        for (;;) {
            if (peek() != '"')
                return std::nullopt;
            std::string value;
            for (++at; peek() != '"'; ++at) {
                if (at >= text.size() || static_cast<unsigned char>(text[at]) < 0x20)
                    return std::nullopt;
                if (text[at] == '\\') {
                    if (++at >= text.size() || (text[at] != '"' && text[at] != '\\'))
                        return std::nullopt;
                }
                value += text[at];
            }
            ++at;
            out.push_back(value);
            if (peek() == ',') {
                ++at;
                continue;
            }
            if (peek() != ']')
                return std::nullopt;
            ++at;
            break;
        }
    }
    if (text.substr(at) != "" && text.substr(at) != "\n")
        return std::nullopt;
    return out;
}

// Every master of config.xml points at a name that never resolves, so no run
// can reach a public master whatever it does with its arguments;
// `masterPorts` sets the master port of some games.
void WriteConfig(const std::string& userDir, const std::map<int, int>& masterPorts = {})
{
    std::ofstream config(userDir + "config.xml");
    config << "<?xml version=\"1.0\"?>\n<VLTRcfg>\n<Games>\n";
    for (int game = 0; game < MAX_GAMES; ++game) {
        config << "<Game><GameData name=\"MasterServer\" value=\"no such host.invalid\"/>";
        if (auto port = masterPorts.find(game); port != masterPorts.end())
            config << "<GameData name=\"MasterServerPort\" value=\"" << port->second << "\"/>";
        config << "</Game>\n";
    }
    config << "</Games>\n</VLTRcfg>\n";
}

class QueryMasters : public ::testing::Test {
protected:
    // One simulator for the suite: big enough that the Quake III-family list
    // takes three datagrams, with files over HTTP for the download failures.
    static void SetUpTestSuite()
    {
        s_httpRoot = new fs::path(fs::temp_directory_path() /
                                  ("vq-masters-root-" + std::to_string(::getpid())));
        fs::create_directories(*s_httpRoot);
        std::ofstream(*s_httpRoot / "empty.txt");
        std::ofstream(*s_httpRoot / "portal.html") << "<!DOCTYPE html><html><body>Sign in</body></html>\n";
        s_sim = new sim::SimProcess;
        s_error = new std::string;
        s_started = s_sim->Start(SimExecutable(),
                                 {"--servers", "q3=500,q4=300,etqw=200,et=3", "--silent-master", "et",
                                  "--http-root", s_httpRoot->string(), "--brief-manifest",
                                  "--lifetime", "120"},
                                 s_error);
    }
    static void TearDownTestSuite()
    {
        delete s_sim;
        delete s_error;
        fs::remove_all(*s_httpRoot);
        delete s_httpRoot;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_started) << "vltr-sim did not start: " << *s_error;
        std::string pattern = fs::temp_directory_path().string() + "/vq-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_userDir = pattern + "/";
        WriteConfig(m_userDir);
    }
    void TearDown() override { fs::remove_all(m_userDir); }

    static const sim::Manifest& Manifest() { return s_sim->GetManifest(); }
    static std::string MasterOf(int game)
    {
        const sim::ManifestMaster* master = Manifest().MasterOf(game);
        return master ? "127.0.0.1:" + std::to_string(master->port) : "no-master-in-manifest";
    }
    static std::string HttpUrl(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(Manifest().httpPort) + path;
    }

    // Runs the query and checks it listed each address of `game` exactly once.
    void ExpectListsEveryServer(const std::string& args, int game)
    {
        const RunResult run = RunQuery(args, m_userDir);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        const std::set<std::string> listed(lines.begin(), lines.end());
        EXPECT_EQ(lines.size(), listed.size()) << "an address is listed twice";
        EXPECT_EQ(listed, ServedAddresses(Manifest(), game));
    }

    static sim::SimProcess* s_sim;
    static std::string* s_error;
    static fs::path* s_httpRoot;
    static bool s_started;
    std::string m_userDir;
};

sim::SimProcess* QueryMasters::s_sim = nullptr;
std::string* QueryMasters::s_error = nullptr;
fs::path* QueryMasters::s_httpRoot = nullptr;
bool QueryMasters::s_started = false;

} // namespace

TEST_F(QueryMasters, Quake3MasterListSpanningSeveralDatagramsIsListedWhole)
{
    ASSERT_GT(Manifest().OfGame(kQuake3Game).size(), 2u * kFullDatagramEntries);
    ExpectListsEveryServer("--game q3 --master " + MasterOf(kQuake3Game), kQuake3Game);
}

// The port comes from config.xml when --master names only the host.
TEST_F(QueryMasters, Quake4MasterIsListedWithTheConfiguredPort)
{
    ASSERT_TRUE(Manifest().MasterOf(GAME_Q4));
    WriteConfig(m_userDir, {{GAME_Q4, Manifest().MasterOf(GAME_Q4)->port}});
    ExpectListsEveryServer("--game q4 --master 127.0.0.1", GAME_Q4);
}

TEST_F(QueryMasters, QuakeWarsListIsDownloadedAndListed)
{
    ExpectListsEveryServer("--game etqw --master-url " + HttpUrl(Manifest().httpListPath), GAME_ETQW);
}

TEST_F(QueryMasters, JsonIsOneArrayOfTheListedAddresses)
{
    const RunResult run =
        RunQuery("--json --game etqw --master-url " + HttpUrl(Manifest().httpListPath), m_userDir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::optional<std::vector<std::string>> listed = JsonStringArray(run.out);
    ASSERT_TRUE(listed) << "not a JSON array of strings:\n" << run.out;
    const std::set<std::string> served = ServedAddresses(Manifest(), GAME_ETQW);
    EXPECT_EQ(std::multiset<std::string>(listed->begin(), listed->end()),
              std::multiset<std::string>(served.begin(), served.end()));
}

// Only the idle limit ends an exchange with a master that never answers.
TEST_F(QueryMasters, SilentMasterEndsAfterTheIdleLimitWithNothingListed)
{
    const auto started = std::chrono::steady_clock::now();
    const RunResult run = RunQuery("--game et --master " + MasterOf(kSilentGame), m_userDir);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "") << "no reason given";
    EXPECT_GE(took, std::chrono::milliseconds(3500));
    EXPECT_LT(took, std::chrono::milliseconds(7000));
}

TEST_F(QueryMasters, UnreachableMasterFailedDownloadAndEmptyListGiveOne)
{
    const std::vector<std::string> failures = {
        "--game q3 --master 'no such host.invalid:27950'",
        "--game etqw --master-url " + HttpUrl("/missing.txt"), // 404
        "--game etqw --master-url " + HttpUrl("/portal.html"), // a web page, not a list
        "--game etqw --master-url " + HttpUrl("/empty.txt"),
    };
    for (const std::string& args : failures) {
        const RunResult run = RunQuery(args, m_userDir);
        EXPECT_EQ(run.exitCode, 1) << args << "\n" << run.out;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_NE(run.err, "") << args << ": no reason given";
    }
}

// None of these reaches the network: the ports are never asked.
TEST_F(QueryMasters, BadArgumentCombinationsGiveTwo)
{
    ExpectBadArguments({
        "--game etqw --master 127.0.0.1:1",           // Quake Wars lists over HTTP only
        "--game q3 --master-url http://127.0.0.1:1/", // a URL for a UDP master
        "--game q4 --master-url http://127.0.0.1:1/",
        "--game q3 --master",                         // no value
        "--game etqw --master-url",
        "--game q3 --master ''",
        "--game q3 --master --json",                  // an option taken as the value
        "--master 127.0.0.1:1",                       // no game
        "--game nosuchgame --master 127.0.0.1:1",
        "--game q3 --master 127.0.0.1:1 127.0.0.1:2", // a server address as well
        "--game q3 --master 127.0.0.1:70000",
        "--game q3 --master 127.0.0.1:1 --master-url http://127.0.0.1:1/",
        "--game etqw --master-url ftp://127.0.0.1:1/list",
    }, m_userDir);
}

// A master that lists some servers twice: each is still listed once, on
// every path.
TEST(QueryMastersRepeat, RepeatedAddressesAreListedOnce)
{
    auto simulator = StartSim({"--servers", "rtcw=20,q4=20,etqw=20", "--master-repeat", "5",
                               "--brief-manifest", "--lifetime", "60"});
    ASSERT_TRUE(simulator);
    const sim::Manifest& manifest = simulator->GetManifest();
    ASSERT_TRUE(manifest.MasterOf(GAME_RTCW) && manifest.MasterOf(GAME_Q4));
    std::string userDir = fs::temp_directory_path().string() + "/vq-XXXXXX";
    ASSERT_NE(::mkdtemp(userDir.data()), nullptr);
    userDir += "/";
    WriteConfig(userDir);

    const std::string httpList = "http://127.0.0.1:" + std::to_string(manifest.httpPort) + manifest.httpListPath;
    const struct {
        int game;
        std::string args;
    } cases[] = {
        {GAME_RTCW, "--game rtcw --master 127.0.0.1:" + std::to_string(manifest.MasterOf(GAME_RTCW)->port)},
        {GAME_Q4, "--game q4 --master 127.0.0.1:" + std::to_string(manifest.MasterOf(GAME_Q4)->port)},
        {GAME_ETQW, "--game etqw --master-url " + httpList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult run = RunQuery(c.args, userDir);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        std::multiset<std::string> listed(lines.begin(), lines.end());
        const std::set<std::string> served = ServedAddresses(manifest, c.game);
        EXPECT_EQ(listed, std::multiset<std::string>(served.begin(), served.end()));
    }
    fs::remove_all(userDir);
}
