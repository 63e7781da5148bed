// The program started as a process, as the desktop starts it: the start-up
// lines in their order, a game link that ends without a window, and a tray
// start that keeps running with its window hidden.
#include "support/Sandbox.h"

#include "TestPaths.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateFolderWithParents(m_sandbox.UserDir());
        // Quake 3 active, no global hotkey, no master anywhere near the internet.
        std::string config = "<?xml version=\"1.0\"?>\n<VLTRcfg><Games>";
        for (int game = 0; game < 9; ++game) {
            config += "<Game><GameData name=\"GameName\" value=\"Game " + std::to_string(game) + "\"/>";
            config += "<GameData name=\"MasterServer\" value=\"no such host.invalid\"/>";
            if (game == 0)
                config += "<GameData name=\"Path\" value=\"" + FakeGame() + "\"/>";
            if (game == 2)
                config += "<GameData name=\"Active\" value=\"1\"/>";
            config += "</Game>";
        }
        config += "</Games><LastGameView index=\"2\"/><Minimize enable=\"0\"/>";
        config += "<Update host=\"127.0.0.1:9\"/></VLTRcfg>\n"; // the start's update check stays on loopback
        WriteWholeFile(m_sandbox.UserDir() + "config.xml", config);
    }

    pid_t Start(const std::vector<std::string>& args)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::vector<char*> argv;
            std::string program = VLTR_BUILD_BIN_DIR "/Valtorin";
            argv.push_back(program.data());
            std::vector<std::string> copies = args;
            for (std::string& arg : copies)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    }

    // The exit code, or -1 when it still runs after `timeout`.
    static int WaitExit(pid_t pid, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    std::string Log() const { return ReadWholeFile(m_sandbox.UserDir() + "Log.htm"); }

    // A game that writes its arguments, one per line, and ends.
    std::string FakeGame() const { return m_sandbox.Path("game/fakegame"); }
    std::string GameArguments() const { return m_sandbox.Path("game/arguments"); }
    void WriteFakeGame()
    {
        CreateFolderWithParents(m_sandbox.Path("game/"));
        WriteWholeFile(FakeGame(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + GameArguments() + ".tmp\"\n"
                                   "mv \"" + GameArguments() + ".tmp\" \"" + GameArguments() + "\"\n");
        ::chmod(FakeGame().c_str(), 0755);
    }

    // True when every line appears, in this order.
    static bool InOrder(const std::string& log, const std::vector<std::string>& lines)
    {
        size_t at = 0;
        for (const std::string& line : lines) {
            at = log.find(line, at);
            if (at == std::string::npos)
                return false;
        }
        return true;
    }

    Sandbox m_sandbox;
};

} // namespace

TEST_F(StartupTest, GameLinkJoinsAndEndsWithoutAWindow)
{
    WriteFakeGame();
    WriteWholeFile(m_sandbox.UserDir() + "Log.htm", "the running copy's lines<br>\n");
    const pid_t pid = Start({"et://127.0.0.1:27961/"});
    ASSERT_EQ(WaitExit(pid, 20s), 0);
    const std::string log = Log();
    EXPECT_TRUE(InOrder(log, {"the running copy's lines", "Initilizing VLTR...", "Version 5.54", "Executable directory: ",
                              "User Data directory: ", "Common Data directory: ",
                              "Cmd line input et://127.0.0.1:27961/",
                              "Join 127.0.0.1:27961 (Game 0)"}))
        << log;
    EXPECT_EQ(log.find("Called OnCreate..."), std::string::npos);
    // The link's game was started connected to the server (Game 0 has no extra command text).
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!FileExists(GameArguments()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ReadWholeFile(GameArguments()), "+connect\n127.0.0.1:27961\n+password\n\n");

    // A scheme of no game: still no window, nothing joined.
    ASSERT_EQ(WaitExit(Start({"xyz://127.0.0.1:27961/"}), 20s), 0);
    const std::string after = Log();
    ASSERT_TRUE(InOrder(after, {"Join 127.0.0.1:27961", "Cmd line input xyz://127.0.0.1:27961/"})) << after;
    EXPECT_EQ(after.find("Join ", after.find("Cmd line input xyz://")), std::string::npos);
}

TEST_F(StartupTest, TrayStartRunsWithTheWindowBuiltButHidden)
{
    const pid_t pid = Start({"/tasktray"});
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        log = Log();
        if (log.find("InitInstance...") != std::string::npos)
            break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(InOrder(log, {"Initilizing VLTR...", "Cmd line input /tasktray", "Called OnCreate...",
                              "Called All CreateWindowEx.", "Creating Subclasses",
                              "Called OnCreate... done!", "Initialize main dialog.", "InitInstance..."}))
        << log;
    EXPECT_EQ(WaitExit(pid, 500ms), -1); // still running, in the tray
    ::kill(pid, SIGTERM);
    WaitExit(pid, 5s);
}

TEST_F(StartupTest, SecondCopyBuildsNoWindow)
{
    const pid_t first = Start({"/tasktray"});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (Log().find("InitInstance...") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(Log().find("InitInstance..."), std::string::npos);

    // The second copy appends to the running copy's log, then stops at its
    // "Alert" box (which nobody answers here) without building a window.
    const pid_t second = Start({"second"});
    std::string log;
    for (int i = 0; i < 100 && log.find("Cmd line input second") == std::string::npos; ++i) {
        std::this_thread::sleep_for(50ms);
        log = Log();
    }
    std::this_thread::sleep_for(1s); // time enough to build a window, were it going to
    log = Log();
    EXPECT_TRUE(InOrder(log, {"Cmd line input /tasktray", "Called OnCreate...", "InitInstance...",
                              "Cmd line input second"}))
        << log;
    const size_t created = log.find("Called All CreateWindowEx.");
    EXPECT_EQ(log.find("Called All CreateWindowEx.", created + 1), std::string::npos) << log;
    EXPECT_EQ(WaitExit(second, 100ms), -1); // waiting at its box
    ::kill(second, SIGTERM);
    ::kill(first, SIGTERM);
    WaitExit(second, 5s);
    WaitExit(first, 5s);
}

// A logout, a stopped service or a closed terminal: the same ordered end as
// File, Exit, with the settings and every game's list written.
class SessionSignalTest : public StartupTest, public ::testing::WithParamInterface<int> {};

TEST_P(SessionSignalTest, SignalSavesEverythingAndEndsInOrder)
{
    const std::string config = m_sandbox.UserDir() + "config.xml";
    ASSERT_EQ(ReadWholeFile(config).find("<ShortCountryName"), std::string::npos);
    const pid_t pid = Start({});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (Log().find("InitInstance...") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(Log().find("InitInstance..."), std::string::npos);

    ::kill(pid, GetParam());
    ASSERT_EQ(WaitExit(pid, 20s), 0); // ended by itself, not by the signal
    EXPECT_TRUE(InOrder(Log(), {"InitInstance...", "Signal " + std::to_string(GetParam()), "Exit app.."}))
        << Log();
    // Written by the save: the settings in full, and each game's list file.
    EXPECT_NE(ReadWholeFile(config).find("<ShortCountryName"), std::string::npos);
    for (const char* list : {"et.servers", "q3.servers", "cod4.servers"})
        EXPECT_TRUE(FileExists(m_sandbox.UserDir() + list)) << list;
}

INSTANTIATE_TEST_SUITE_P(SessionEnd, SessionSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// A stop signal while boxes wait for the user: nobody is there to answer them,
// so the program ends all the same, with everything saved.
struct OpenBoxes {
    const char* name;
    bool hotkeyBox; // the failed hotkey's box, open before the main loop runs
};

class SignalWithBoxOpenTest : public StartupTest, public ::testing::WithParamInterface<OpenBoxes> {};

TEST_P(SignalWithBoxOpenTest, SignalEndsTheProgramSaved)
{
    // No game active: the first-start question comes up once the main loop runs.
    // The offscreen platform has no global hotkey, so asking for one fails with a box.
    const std::string config = m_sandbox.UserDir() + "config.xml";
    std::string settings = ReadWholeFile(config);
    settings.replace(settings.find("<GameData name=\"Active\" value=\"1\"/>"), 35, "");
    settings.replace(settings.find("<Minimize enable=\"0\"/>"), 22,
                     GetParam().hotkeyBox ? "<Minimize enable=\"1\"/>" : "<Minimize enable=\"0\"/>");
    ASSERT_EQ(settings.find("\"Active\""), std::string::npos);
    WriteWholeFile(config, settings);

    const pid_t pid = Start({});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (Log().find("InitInstance...") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(Log().find("InitInstance..."), std::string::npos);
    std::this_thread::sleep_for(1s); // the boxes are up by now
    ASSERT_EQ(WaitExit(pid, 0ms), -1) << "ended before the signal";

    ::kill(pid, SIGTERM);
    const int code = WaitExit(pid, 20s);
    if (code == -1) {
        ::kill(pid, SIGKILL);
        WaitExit(pid, 5s);
    }
    ASSERT_EQ(code, 0) << "still waiting in a box after the signal";
    EXPECT_TRUE(InOrder(Log(), {"InitInstance...", "Signal " + std::to_string(SIGTERM), "Exit app.."})) << Log();
    EXPECT_NE(ReadWholeFile(config).find("<ShortCountryName"), std::string::npos);
    EXPECT_TRUE(FileExists(m_sandbox.UserDir() + "q3.servers"));
}

INSTANTIATE_TEST_SUITE_P(SessionEnd, SignalWithBoxOpenTest,
                         ::testing::Values(OpenBoxes{"FirstStartQuestion", false},
                                           OpenBoxes{"QuestionOverTheHotkeyBox", true}),
                         [](const auto& info) { return std::string(info.param.name); });
