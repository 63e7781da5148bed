// valtorin-query end to end: the real executable queries servers of every
// game served by the real vltr-sim, and its JSON must carry what each server
// reported according to the simulator's manifest.
#include "tools/sim/SimProcess.h"

#include "QueryToolRun.h"
#include "TestPaths.h"
#include "core/GameTable.h"
#include "protocol/ColorCodes.h"
#include "protocol/GameTypes.h"
#include "core/ServerInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Queries simulated servers with the real tool and rebuilds, from the simulator's manifest, the
// JSON text the tool should print. ExpectedFields and ExpectedPlayer apply the differences between
// the games, such as how slots, map names, teams and scores are shown, and return fragments quoted
// by Json. The first test then looks for these fragments in the output, in order, and counts the
// rules. The other tests use the same fixture folder to check exit codes, a user folder that takes
// no files, and that the desktop settings stay untouched.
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

// `text` as a record field of `width` bytes keeps it: at most width - 1 bytes.
std::string Cut(const std::string& text, size_t width)
{
    // One byte is for the closing zero, so a width of 8 keeps 7 bytes. The width must be at least
    // 1: 0 - 1 wraps to the largest size_t and would keep everything.
    return text.substr(0, width - 1);
}

// The bare map name idTech 4 servers' map paths are shown as.
std::string BareMap(std::string map)
{
    // A name without a folder is returned as it is, even if it holds a dot.
    if (map.find('/') == std::string::npos)
        return map;
    // Cuts at the first dot and then drops the first folder alone: "maps/valley.entities" becomes
    // "valley", while "game/mp/valley.map" becomes "mp/valley".
    map = map.substr(0, map.find('.'));
    return map.substr(map.find('/') + 1);
}

// Gives each test an empty folder to pass to the tool as its user data folder. A simulator is not
// part of it, because the tests need different ones and two need none.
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

// What the record should say about `server`, as JSON fragments in output order.
std::vector<std::string> ExpectedFields(const sim::ManifestServer& server)
{
    const bool idTech4 = server.game == GAME_Q4 || server.game == GAME_ETQW;
    // For the two idTech 4 games the record shows all slots; for the others the private ones are
    // taken off. With 16 slots, 2 of them private, q4 shows 16 and q3 shows 14.
    const int maxPlayers = idTech4 ? server.maxClients : server.maxClients - server.privateClients;
    const std::string map = idTech4 ? BareMap(server.map) : server.map;
    auto field = [](const char* key, const std::string& json) {
        return "\"" + std::string(key) + "\":" + json;
    };
    auto number = [&](const char* key, long value) { return field(key, std::to_string(value)); };

    // The order is part of the expectation: the caller searches forward from the last match, so a
    // field listed here out of order would not be found.
    std::vector<std::string> fields = {
        field("szServerName", Json(Cut(server.hostname, sizeof(SERVER_INFO::szServerName)))),
        field("szMapName", Json(Cut(map, sizeof(SERVER_INFO::szMapName)))),
        number("nPlayers", server.players),
        number("nMaxPlayers", maxPlayers),
        field("szMod", Json(Cut(server.mod, sizeof(SERVER_INFO::szMod)))),
    };
    // CoD 4 servers name their mod through two rules; the parser tests cover its flag.
    if (server.game != GAME_COD4)
        fields.push_back(number("wModFlag", ModFlag(server.game, server.mod.c_str())));

    std::string gameTypeText;
    uint16_t gameType = 0;
    if (server.game == GAME_ETQW) {
        // Drops the fixed prefix, so "sdGameRulesObjective" is looked up and shown as "Objective".
        // A value shorter than the prefix makes substr throw.
        gameTypeText = server.gametype.substr(std::string("sdGameRules").size());
        gameType = GameTypeFlagByName(server.game, gameTypeText.c_str());
    } else if (server.game == GAME_Q4) {
        gameTypeText = server.gametype;
        gameType = GameTypeFlagByName(server.game, gameTypeText.c_str());
    } else if (server.game >= GAME_COD) { // CoD 1, 2, 4 and Warsow send names
        // The text stays empty in this branch, so szGameType is expected as "" although the flag
        // is found by name.
        gameType = GameTypeFlagByName(server.game, server.gametype.c_str());
    } else {
        // The remaining games send a number. std::stoi throws on anything else, so a game that
        // sends names must be caught by a branch above.
        gameType = GameTypeFlag(server.game, std::stoi(server.gametype));
        gameTypeText = GameTypeNameOfNumber(server.game, std::stoi(server.gametype));
    }
    fields.push_back(number("wGameType", gameType));
    fields.push_back(field("szGameType", Json(Cut(gameTypeText, sizeof(SERVER_INFO::szGameType)))));
    fields.push_back(field("szVersion", Json(Cut(server.version, sizeof(SERVER_INFO::szVersion)))));
    fields.push_back(number("bNeedPass", server.needPass));
    fields.push_back(number("bPunkBuster", server.punkbuster));
    fields.push_back(number("bPure", server.pure));
    fields.push_back(number("bRanked", server.ranked));
    fields.push_back(number("cBots", server.bots));
    fields.push_back(number("cPrivateClients", server.privateClients));
    // A single query that got its answer has no failures, whatever the manifest says.
    fields.push_back(number("cFailures", 0));
    fields.push_back(number("bAnswered", 1));
    return fields;
}

// The team word each family shows for the manifest's team column.
std::string ExpectedTeam(const sim::ManifestServer& server, const sim::ManifestPlayer& player)
{
    switch (server.game) {
    case GAME_ET: {
        static const char* const kSlotTeams[] = {"Connecting", "Axis", "Allies", "Spectator", "Unknown"};
        // An empty team becomes -1, which fails the range check below and gives no word. "1" gives
        // "Axis", and "5" is past the table and gives no word either.
        const int slot = player.team.empty() ? -1 : std::stoi(player.team);
        return slot >= 0 && slot <= 4 ? kSlotTeams[slot] : "";
    }
    case GAME_WARSOW:
        return player.team == "0" ? "Spectator" : player.team == "2" ? "Red"
                                                 : player.team == "3" ? "Blue" : "";
    case GAME_Q4:
        // For this game the clan takes the place of the team.
        return player.clan;
    case GAME_ETQW:
        return player.team == "1" ? "BOT" : "PLAYER";
    default:
        return "";
    }
}

// Quake Wars sends no score; Quake 4 sends the rate, of which 16 bits are kept.
int ExpectedScore(const sim::ManifestServer& server, const sim::ManifestPlayer& player)
{
    if (server.game == GAME_ETQW)
        return 0;
    // Keeping 16 bits changes negative and large values: -1 is expected as 65535 and 70000 as
    // 4464.
    return server.game == GAME_Q4 ? player.score & 0xFFFF : player.score;
}

// Builds the player's whole JSON object as one string, so the search checks order and values of
// its fields together. The name appears twice, as sent and without colour codes, and the slot is
// expected for the idTech 4 games alone; elsewhere it is 0.
std::string ExpectedPlayer(const sim::ManifestServer& server, const sim::ManifestPlayer& player)
{
    char plain[256];
    RemoveColorCodes(player.name.c_str(), plain, sizeof(plain));
    const bool idTech4 = server.game == GAME_Q4 || server.game == GAME_ETQW;
    return "{\"szName\":" + Json(player.name) + ",\"szNamePlain\":" + Json(plain) +
           ",\"szTeam\":" + Json(ExpectedTeam(server, player)) +
           ",\"nScore\":" + std::to_string(ExpectedScore(server, player)) +
           ",\"nPing\":" + std::to_string(player.ping) +
           ",\"cClientNum\":" + std::to_string(idTech4 ? player.slot : 0) + "}";
}

// The number of [name, value] pairs in the "rules" array.
int CountRules(const std::string& json)
{
    const size_t start = json.find("\"rules\":[");
    if (start == std::string::npos)
        return -1;
    int pairs = 0;
    bool inString = false;
    int depth = 0;
    // Index 8 of the searched text is its '[', so the array itself raises the depth to 1 and each
    // pair inside it to 2. For [["a","1"],["b","]"]] the result is 2, because brackets inside
    // strings are skipped.
    for (size_t i = start + 8; i < json.size(); ++i) { // from the array's '['
        const char c = json[i];
        if (inString) {
            // Skips the character after a backslash, so that an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[') {
            if (++depth == 2)
                ++pairs;
        } else if (c == ']') {
            // Depth 0 is the end of the rules array; anything after it must not be counted.
            if (--depth == 0)
                break;
        }
    }
    return pairs;
}

} // namespace

TEST_F(QueryTool, JsonCarriesEveryFieldEachGamesServerReported)
{
    sim::SimProcess simulator;
    std::string error;
    ASSERT_TRUE(simulator.Start(VLTR_BUILD_BIN_DIR "/vltr-sim",
                                {"--servers", "3", "--seed", "7", "--lifetime", "90"}, &error))
        << error;

    int checked = 0;
    for (const sim::ManifestServer& server : simulator.GetManifest().servers) {
        SCOPED_TRACE(server.protocol + " port " + std::to_string(server.port));
        RunResult run = RunQuery("--json --game " + server.protocol + " 127.0.0.1:" +
                                     std::to_string(server.port),
                                 m_userDir);
        // Leaves the whole test at the first server that fails, since the checks below would have
        // no report to read.
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const std::string& json = run.out;

        // Each field present, in the order the report writes them.
        size_t at = 0;
        for (const std::string& fragment : ExpectedFields(server)) {
            const size_t found = json.find(fragment, at);
            EXPECT_NE(found, std::string::npos) << fragment << "\n" << json;
            // The position moves only on a match, so one wrong field is reported by itself and
            // does not make the following ones fail.
            if (found != std::string::npos)
                at = found;
        }
        // The manifest cannot predict the ping, so no exact value is checked.
        EXPECT_EQ(json.find("\"dwPing\":9999"), std::string::npos) << json;

        // Players in reply order, each with every field.
        size_t playerAt = json.find("\"players\":[");
        ASSERT_NE(playerAt, std::string::npos);
        for (const sim::ManifestPlayer& player : server.playerList) {
            const std::string expected = ExpectedPlayer(server, player);
            const size_t found = json.find(expected, playerAt);
            EXPECT_NE(found, std::string::npos) << expected << "\n" << json;
            if (found != std::string::npos)
                playerAt = found + expected.size();
        }
        EXPECT_EQ(CountRules(json), server.rules);
        ++checked;
    }
    // The loop would also pass with an empty manifest; the count proves that it ran for 27
    // servers.
    EXPECT_EQ(checked, 27);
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
    // The condition picks which pointer is assigned, so each ends up at the last server of its
    // kind. Half of the two servers are dead, which should leave one for each.
    for (const sim::ManifestServer& server : simulator.GetManifest().servers)
        (server.state == sim::ServerState::Dead ? dead : alive) = &server;
    ASSERT_TRUE(dead && alive);

    EXPECT_EQ(RunQuery("--game q3 127.0.0.1:" + std::to_string(alive->port), m_userDir).exitCode, 0);
    RunResult silent = RunQuery("--game q3 127.0.0.1:" + std::to_string(dead->port), m_userDir);
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_EQ(silent.out, "");
    // The quotes make the blanks part of one shell argument. A host that cannot be resolved exits
    // with 1, like silence, not with 2, like a bad line.
    EXPECT_EQ(RunQuery("--game q3 'no such host.invalid:27960'", m_userDir).exitCode, 1);

    for (const char* bad : {"--game nosuchgame 127.0.0.1", "--game q3", "127.0.0.1",
                            "--game q3 127.0.0.1:70000", "--bogus"})
        EXPECT_EQ(RunQuery(bad, m_userDir).exitCode, 2) << bad;
}

TEST_F(QueryTool, UserFolderThatCannotTakeFilesStopsEveryMode)
{
    // Folders no file can be made in, even by root: one under a regular file, one in /proc.
    std::FILE* plain = std::fopen((m_userDir + "plain-file").c_str(), "w");
    ASSERT_TRUE(plain);
    std::fclose(plain);
    for (const std::string& userDir : {m_userDir + "plain-file/VLTR/", std::string("/proc/VLTR/")}) {
        // --games is in the list although it queries no server, because the folder is checked in
        // every mode. The exit code must be 3, not the 1 that an unanswered query gives.
        for (const char* args : {"--games", "--game q3 127.0.0.1:1", "--game q3 --refresh --master 127.0.0.1:1",
                                 "--game etqw --master-url http://127.0.0.1:1/list.txt"}) {
            SCOPED_TRACE(userDir + " " + args);
            const RunResult run = RunQuery(args, userDir, m_userDir);
            EXPECT_EQ(run.exitCode, 3);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find("cannot write to the user data folder " + userDir), std::string::npos) << run.err;
        }
    }
}

TEST_F(QueryTool, LeavesTheDesktopAlone)
{
    // Game links must keep pointing at the installed program, whatever
    // build of the tool a script runs.
    const std::string config = m_userDir + "config", data = m_userDir + "data";
    // getenv may return null, from which no std::string can be built, and its text may not outlive
    // the setenv calls below, so copies are taken first.
    const std::string savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const RunResult games = RunQuery("--games", m_userDir);
    // An empty saved value is put back as unset; the XDG base directory rules treat the two alike.
    savedConfig.empty() ? ::unsetenv("XDG_CONFIG_HOME") : ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    savedData.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);

    EXPECT_EQ(games.exitCode, 0) << games.err;
    // Shows that the tool did its work; if it had not run, the three checks below would pass as
    // well.
    EXPECT_NE(games.out.find("q3"), std::string::npos);
    // Both folders are new and lie inside the test's own, so anything found there would come from
    // the tool.
    EXPECT_FALSE(std::filesystem::exists(config + "/mimeapps.list"));
    EXPECT_FALSE(std::filesystem::exists(data + "/applications"));
    EXPECT_FALSE(std::filesystem::exists(config + "/autostart"));
}
