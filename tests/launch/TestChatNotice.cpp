// The chat client channel: where a WeeChat FIFO is found, what counts as one,
// and the HexChat command line.
#include "LaunchTestKit.h"

#include "launch/ChatNotice.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn takes the child's environment as an argument, and POSIX leaves it to the program to
// declare this variable.
extern char** environ;

namespace {

using namespace launchtest;

// Each case removes its FIFO at the end, so the next one can only be found in its own place.
TEST_F(LaunchTest, WeeChatFifoIsFoundWhereEachVersionPutsIt)
{
    struct Case {
        const char* name;
        std::string fifo;
        std::string runtimeDir; // $XDG_RUNTIME_DIR ("" = not set)
    };
    const Case cases[] = {
        {"$WEECHAT_HOME, no pid", "weechat/weechat_fifo", box.Path("run")},
        {"runtime folder (3.2 and later)", "run/weechat/weechat_fifo_123", box.Path("run")},
        {"cache folder without a runtime folder", "cache/weechat/weechat_fifo_9", ""},
        {"data folder", "home/.local/share/weechat/weechat_fifo_5", box.Path("run")},
        {"old home folder", "home/.weechat/weechat_fifo_77", box.Path("run")},
    };
    box.SetEnv("XDG_CACHE_HOME", box.Path("cache"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.SetEnv("XDG_RUNTIME_DIR", c.runtimeDir);
        std::string path = box.Path(c.fifo);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // The reading end has to be open before MIRC_Connect: a non-blocking open for writing
        // fails on a FIFO that nobody reads. O_NONBLOCK lets this open return without waiting for
        // a writer.
        int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);

        ASSERT_TRUE(MIRC_Connect());
        EXPECT_TRUE(MIRC_Send("/ame hello"));
        MIRC_Disconnect();
        EXPECT_EQ(ReadAvailable(reader), "*/ame hello\n");

        ::close(reader);
        ::unlink(path.c_str());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LaunchTest, OnlyALiveFifoCountsAsAClient)
{
    std::filesystem::create_directories(box.Path("weechat"));
    WriteWholeFile(box.Path("weechat/weechat_fifo"), "");        // a plain file
    ASSERT_EQ(::mkfifo(box.Path("weechat/weechat_fifo_1").c_str(), 0600), 0); // nobody reads it
    ASSERT_EQ(::mkfifo(box.Path("weechat/weechat_fifo_x1").c_str(), 0600), 0); // not WeeChat's name
    // With a reader attached, only the letter in its name can rule this FIFO out.
    int reader = ::open(box.Path("weechat/weechat_fifo_x1").c_str(), O_RDONLY | O_NONBLOCK);

    EXPECT_FALSE(MIRC_Connect());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "");
    EXPECT_EQ(boxes.shown[0].text, "mIRC is unavailable.");
    EXPECT_FALSE(MIRC_Send("/ame lost"));
    MIRC_Disconnect();
    EXPECT_EQ(ReadWholeFile(box.Path("weechat/weechat_fifo")), "");
    EXPECT_EQ(ReadAvailable(reader), "");
    ::close(reader);
}

TEST_F(LaunchTest, RunningHexChatGetsTheCommandAsOneArgument)
{
    // A process named hexchat stands for the running client; the program that
    // the notice starts is a recorder of the same name on $PATH.
    std::filesystem::create_directories(box.Path("running"));
    // Linux takes the process name from the file that was executed, so a copy of sleep under this
    // name shows up as hexchat.
    std::filesystem::copy_file("/bin/sleep", box.Path("running/hexchat"));
    ::chmod(box.Path("running/hexchat").c_str(), 0755);
    std::string running = box.Path("running/hexchat");
    // The 30 seconds bound its life if a failed assertion leaves the test before the kill below.
    const char* argv[] = {running.c_str(), "30", nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, running.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Its name shows once it has executed.
    for (int i = 0; i < 200 && ReadWholeFile("/proc/" + std::to_string(pid) + "/comm") != "hexchat\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    FakeProgram("path", "hexchat");
    // The old value stays behind the new folder because the recorder script needs mv.
    box.SetEnv("PATH", box.Path("path") + ":" + std::getenv("PATH"));

    EXPECT_TRUE(MIRC_Connect());
    EXPECT_TRUE(MIRC_Send("/ame joing server A\r\n/quit"));
    MIRC_Disconnect();
    std::vector<ProgramRun> runs = WaitForRuns("hexchat");
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);

    ASSERT_EQ(runs.size(), 1u);
    // The leading slash goes and the line break is dropped, so "/quit" stays part of the first
    // command's text and cannot run as a second one.
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{"-e", "--command=ame joing server A/quit"}));
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
