/*
 * Forks and executes a program with its standard output on a pipe, then parses manifest lines from
 * it until one sets the ready flag. m_pid and m_out describe the child: WaitExit resets both once
 * the process is reaped, and Stop builds on WaitExit, sending SIGTERM first and SIGKILL if that is
 * not enough. The destructor calls Stop, so the child ends with its owner.
 */
#include "tools/sim/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace sim {

SimProcess::~SimProcess()
{
    Stop();
}

bool SimProcess::Start(const std::string& program, const std::vector<std::string>& args, std::string* error,
                       std::chrono::milliseconds readyTimeout)
{
    // Stop also reaps a child that was already started, so a failed Start leaves no process or
    // pipe behind.
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        Stop();
        return false;
    };
    int pipeFds[2];
    // Close-on-exec keeps both original pipe ends out of the program; the copy dup2 makes on
    // standard output does not inherit the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return fail(std::string("pipe: ") + std::strerror(errno));
    }
    // Everything the child needs is prepared before fork.
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // These pointers refer to the strings in argvText, which must stay unchanged until execv.
    std::vector<char*> argv;
    for (std::string& a : argvText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();

    pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return fail(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        // The simulator must not outlive a test that crashed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl took effect, in which case no signal would come; a
        // changed parent id shows that.
        if (getppid() != parent) {
            _exit(127);
        }
        dup2(pipeFds[1], STDOUT_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held its own write end, read would not report end of file when the child
    // exits.
    close(pipeFds[1]);
    m_pid = pid;
    m_out = pipeFds[0];
    m_manifest = Manifest{};

    const auto deadline = std::chrono::steady_clock::now() + readyTimeout;
    std::string pending;
    char chunk[65536];
    while (!m_manifest.ready) {
        // The remaining time is computed anew for each wait, so a slow trickle of output cannot
        // extend the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return fail("not ready within " + std::to_string(readyTimeout.count()) + " ms");
        }
        pollfd p{m_out, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            continue;
        }
        ssize_t got = read(m_out, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            std::optional<int> status = WaitExit(std::chrono::seconds(5));
            return fail("the simulator ended before it was ready (status " +
                        (status ? std::to_string(*status) : std::string("unknown")) + ")");
        }
        pending.append(chunk, static_cast<size_t>(got));
        size_t start = 0;
        // A read may end inside a line, so the unfinished tail stays in pending for the next
        // round. Parsing stops at the line that sets ready.
        for (size_t nl; !m_manifest.ready && (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string line = pending.substr(start, nl - start);
            if (!ReadManifestLine(line, m_manifest)) {
                return fail("not a manifest line: " + line);
            }
        }
        pending.erase(0, start);
    }
    return true;
}

std::optional<int> SimProcess::WaitExit(std::chrono::milliseconds timeout)
{
    if (m_pid <= 0) {
        return std::nullopt;
    }
    const pid_t pid = m_pid;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            m_pid = -1;
            if (m_out >= 0) {
                close(m_out);
                m_out = -1;
            }
            // This is the raw wait status, not the exit code: an exit with 127 gives 32512 (127 *
            // 256).
            return r == pid ? std::optional<int>(status) : std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<int> SimProcess::Stop()
{
    std::optional<int> status;
    if (m_pid > 0) {
        const pid_t pid = m_pid;
        kill(pid, SIGTERM);
        status = WaitExit(std::chrono::seconds(5));
        // An empty status has two causes: a timeout leaves m_pid set, while a failed waitpid
        // clears it and there is nothing left to kill.
        if (!status && m_pid > 0) {
            kill(pid, SIGKILL);
            status = WaitExit(std::chrono::seconds(5));
        }
    }
    if (m_out >= 0) {
        close(m_out);
        m_out = -1;
    }
    return status;
}

} // namespace sim
