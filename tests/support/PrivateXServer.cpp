/*
 * Starts Xvfb, learns its display number through a pipe, and optionally starts openbox and waits
 * until it manages that display. A failed step records a skip reason and leaves the display name
 * empty, which is how callers see the failure. Both process ids stay at -1 unless a child is
 * running, so the destructor can stop them unconditionally.
 */
#include "support/PrivateXServer.h"

#include "platform/Spawn.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Output to /dev/null: a test that dies must not leave a child holding our pipes.
pid_t SpawnQuiet(const char* const argv[], char* const env[])
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), env) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid)
{
    // The guard matters: kill with -1 would signal every process the user may signal. Waiting
    // afterwards reaps the child so no zombie remains.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

// An EWMH window manager announces itself on the root window.
bool ManagerRunning(const std::string& displayName)
{
    ::Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return false;
    // The property holds one window id, so exactly one item of type WINDOW must come back. A
    // missing property still returns Success, but with a count of 0.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool running = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                      XA_WINDOW, &type, &format, &count, &remaining,
                                      &data) == Success &&
                   count == 1;
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return running;
}

} // namespace

PrivateXServer::PrivateXServer(Manager manager)
{
    if (!StartServer())
        return;
    if (manager == Manager::Openbox && !StartManager()) {
        // Clearing the name makes a server without its requested manager count as a failed start.
        m_display.clear();
        Stop(m_server);
        m_server = -1;
    }
}

PrivateXServer::~PrivateXServer()
{
    // The manager is a client of the server, so it goes first.
    Stop(m_manager);
    Stop(m_server);
}

bool PrivateXServer::StartServer()
{
    if (FindExecutable("Xvfb").empty()) {
        m_skipReason = "Xvfb is not installed (package xvfb)";
        return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        m_skipReason = "no pipe for Xvfb's display number";
        return false;
    }
    // The child inherits the pipe's write end under the same descriptor number, so that number can
    // be passed as an argument.
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                          "640x480x24", nullptr};
    // The parent closes its own write end right after this, so if Xvfb dies early the poll ends at
    // once instead of lasting its full ten seconds.
    m_server = SpawnQuiet(argv, environ);
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    // Zero-filled and read one byte short, so the text stays terminated. "7" and a newline become
    // ":7", since atoi stops at the newline.
    char number[16] = {};
    if (m_server > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], number, sizeof(number) - 1) > 0)
        m_display = std::string(":") + std::to_string(std::atoi(number));
    ::close(fds[0]);
    if (m_display.empty())
        m_skipReason = "Xvfb did not start";
    return !m_display.empty();
}

bool PrivateXServer::StartManager()
{
    if (FindExecutable("openbox").empty()) {
        m_skipReason = "openbox is not installed (package openbox)";
        return false;
    }
    // Its own environment: the display, and no user configuration to read.
    const std::string display = "DISPLAY=" + m_display;
    const std::string home = "HOME=/nonexistent";
    const std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "");
    // These pointers refer into the named strings above, which must outlive every spawn in the
    // loop.
    char* env[] = {const_cast<char*>(display.c_str()), const_cast<char*>(home.c_str()),
                   const_cast<char*>(path.c_str()), nullptr};
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    // Now and then a fresh openbox never announces itself on a loaded
    // machine; another one does.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_manager = SpawnQuiet(argv, env);
        // About ten seconds per attempt: 100 checks, 100 ms apart.
        for (int i = 0; m_manager > 0 && i < 100; ++i) {
            if (ManagerRunning(m_display))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Stop(m_manager);
        // Forgets the reaped process, so the destructor cannot signal an unrelated one that got
        // the same id.
        m_manager = -1;
    }
    m_skipReason = "openbox did not take over the private display";
    return false;
}
