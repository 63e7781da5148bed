// Finding the companion program's window by title on a real X server (Xvfb).
#include "platform/Spawn.h"
#include "platform/X11Windows.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A private Xvfb for one test; it reports its display number through a pipe.
class PrivateXServer {
public:
    PrivateXServer()
    {
        if (FindExecutable("Xvfb").empty())
            return;
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                              "640x480x24", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Not our output: a test that dies must not leave it holding our pipes.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char number[16] = {};
        if (m_pid > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], number, sizeof(number) - 1) > 0)
            m_display = std::string(":") + std::to_string(std::atoi(number));
        ::close(fds[0]);
    }
    ~PrivateXServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

Window MakeWindow(::Display* display, const char* wmName, const char* netWmName)
{
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    if (wmName)
        XStoreName(display, window, wmName);
    if (netWmName)
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(netWmName),
                        static_cast<int>(std::strlen(netWmName)));
    return window;
}

TEST(X11Windows, NoDisplayMeansNoWindow)
{
    Sandbox box;
    for (const char* display : {"", ":987654"}) {
        box.SetEnv("DISPLAY", display);
        EXPECT_FALSE(TopLevelWindowExists("TEAMSPEAK 2")) << "DISPLAY=" << display;
    }
}

TEST(X11Windows, TitlesOfTopLevelWindowsWithAndWithoutWindowManager)
{
    PrivateXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb here";
    Sandbox box;
    box.SetEnv("DISPLAY", server.Display());
    ::Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);

    // Without a window manager the root's children are the top-level windows.
    MakeWindow(display, "TeamSpeak 2", nullptr);
    XSync(display, False);
    EXPECT_TRUE(TopLevelWindowExists("TEAMSPEAK 2")) << "titles compare without regard to case";
    EXPECT_FALSE(TopLevelWindowExists("TeamSpeak"));

    // With one, its client list names the windows; _NET_WM_NAME wins over WM_NAME.
    Window managed = MakeWindow(display, "legacy title", "Mumble \xe2\x80\x94 Lobby");
    Window gone = MakeWindow(display, "Gone", nullptr);
    XDestroyWindow(display, gone); // listed but closed meanwhile: must not end the program
    unsigned long clients[] = {gone, managed};
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(clients), 2);
    XSync(display, False);
    EXPECT_TRUE(TopLevelWindowExists("Mumble \xe2\x80\x94 Lobby"));
    EXPECT_FALSE(TopLevelWindowExists("legacy title"));
    EXPECT_FALSE(TopLevelWindowExists("TeamSpeak 2")) << "not a managed window";
    EXPECT_FALSE(TopLevelWindowExists("Gone"));
    XCloseDisplay(display);
}

} // namespace
