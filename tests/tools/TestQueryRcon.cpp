// valtorin-query --rcon end to end: the real executable against the
// simulator's remote console, the password from the environment or from
// standard input.
#include "QueryToolRun.h"
#include "SimTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Sends console commands through the real tool to a simulated et and a q4 server and checks exit
// code, standard output and standard error. The fixture makes a folder of its own, clears
// VALTORIN_RCON_PASSWORD so that a value from the caller's environment cannot stand in for the one
// under test, and starts a simulator that expects kPassword. The tests build shell lines from
// Target and PasswordOnStdin. Exit code 0 stands for an accepted answer, 1 for a refusal or
// silence, and 2 for a line without a password.
constexpr const char* kPassword = "q-Secret 7";

// A file that cannot be opened gives an empty string, not an error, so a caller looking for the
// absence of a text must first prove that there is content.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class QueryRcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vq-rcon-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The closing slash matters: names such as Log.htm are appended straight to this path.
        m_userDir = pattern + "/";
        ::unsetenv("VALTORIN_RCON_PASSWORD");
        m_sim = StartSim({"--servers", "et=1,q4=1", "--dead", "0", "--rcon-password", kPassword, "--lifetime", "60"});
        ASSERT_TRUE(m_sim);
    }
    void TearDown() override
    {
        ::unsetenv("VALTORIN_RCON_PASSWORD");
        std::filesystem::remove_all(m_userDir);
    }

    std::string Target(int game) const
    {
        const sim::ManifestServer& s = *m_sim->GetManifest().OfGame(game).at(0);
        return s.address + ":" + std::to_string(s.port);
    }
    // Writes the password file standard input is read from; the redirection for the line.
    std::string PasswordOnStdin(const std::string& password) const
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the tool opens it.
        std::ofstream(m_userDir + "password.txt") << password << "\n";
        return " < '" + m_userDir + "password.txt'";
    }

    std::string m_userDir;
    std::unique_ptr<sim::SimProcess> m_sim;
};

TEST_F(QueryRcon, StatusPrintsTheAnswerWithThePasswordFromEitherSource)
{
    constexpr int kEt = 0, kQ4 = 3;
    for (int game : {kEt, kQ4}) {
        const sim::ManifestServer& served = *m_sim->GetManifest().OfGame(game).at(0);
        const std::string game_ = game == kEt ? "et" : "q4";

        const RunResult fromStdin =
            RunQuery("--game " + game_ + " " + Target(game) + " --rcon status" + PasswordOnStdin(kPassword), m_userDir);
        EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
        // With position 0, rfind can match at the very start alone, which makes this a prefix
        // test; the player lines after it are left open.
        EXPECT_EQ(fromStdin.out.rfind("map: " + served.map + "\nnum score ping name\n", 0), 0u) << fromStdin.out;

        ::setenv("VALTORIN_RCON_PASSWORD", kPassword, 1);
        const RunResult fromEnvironment = RunQuery("--game " + game_ + " " + Target(game) + " --rcon status", m_userDir);
        ::unsetenv("VALTORIN_RCON_PASSWORD");
        EXPECT_EQ(fromEnvironment.exitCode, 0) << fromEnvironment.err;
        EXPECT_EQ(fromEnvironment.out, fromStdin.out);
    }
}

TEST_F(QueryRcon, ColourCodesGoUnlessRawAndAnEmptyAnswerStillCounts)
{
    // The redirection stands before the options appended below; the shell takes it out wherever it
    // is on the line.
    const std::string line = "--game et " + Target(0) + PasswordOnStdin(kPassword);
    // Four backslashes here are two in the argument, which the single quotes keep from the shell,
    // and the answer shows a line break in their place. An unknown command is still an answer, so
    // it exits with 0.
    const struct {
        const char* args;
        const char* out;
    } cases[] = {
        {" --rcon 'echo ^1red^7\\\\white'", "red\nwhite\n"},
        {" --raw --rcon 'echo ^1red^7\\\\white'", "^1red^7\nwhite\n"},
        {" --rcon nothing_known", "Unknown command\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunQuery(line + c.args, m_userDir);
        EXPECT_EQ(run.exitCode, 0) << c.args << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args;
    }
}

TEST_F(QueryRcon, RefusedPasswordOrSilenceExitsWithOne)
{
    const RunResult refused =
        RunQuery("--game et " + Target(0) + " --rcon status" + PasswordOnStdin("wrong"), m_userDir);
    EXPECT_EQ(refused.exitCode, 1);
    // The refusal is printed like an answer; the exit code and standard error tell it from
    // success.
    EXPECT_EQ(refused.out, "Bad rconpassword.\n");
    EXPECT_NE(refused.err.find("refused"), std::string::npos);

    // A Quake 4 console asked in the Quake III form: the server ignores it.
    const RunResult silent = RunQuery(
        "--game et " + Target(3) + " --timeout-ms 300 --rcon status" + PasswordOnStdin(kPassword), m_userDir);
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_EQ(silent.out, "");
    EXPECT_NE(silent.err.find("no answer"), std::string::npos);
}

TEST_F(QueryRcon, NoPasswordIsABadLineAndThePasswordIsNeverLogged)
{
    // The variable is unset and standard input ends at once, so neither source has a password.
    const RunResult none = RunQuery("--game et " + Target(0) + " --rcon status < /dev/null", m_userDir);
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("VALTORIN_RCON_PASSWORD"), std::string::npos);

    const RunResult run = RunQuery("--game et " + Target(0) + " --rcon status" + PasswordOnStdin(kPassword), m_userDir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string log = ReadFile(m_userDir + "Log.htm");
    // Proves that the log was written and read; on an empty string the next check would pass by
    // itself.
    EXPECT_NE(log.find("Recv packl"), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
}

} // namespace
