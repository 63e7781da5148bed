/*
 * Runs a program without a shell and returns what it wrote to standard output, or nothing if it
 * could not start, ran past the deadline while being read, or did not exit with 0. The child
 * writes into a pipe that the parent drains before it collects the exit status; draining first
 * keeps a child with much output from blocking on a full pipe.
 */
#include "platform/CommandOutput.h"

#include "platform/Spawn.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Output beyond 1 MiB is still read but thrown away, so the child can go on writing and finish.
constexpr size_t kMaxOutput = 1 << 20;

int WaitExitStatus(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Reads until end of file or the deadline; false at the deadline.
bool ReadUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string& out)
{
    char chunk[4096];
    for (;;) {
        // The time left is worked out anew on each pass, so interruptions and small reads cannot
        // stretch the deadline. Less than one millisecond rounds down to 0 and counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0 ? false : true;
        const ssize_t got = ::read(fd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        if (out.size() < kMaxOutput)
            out.append(chunk, std::min(static_cast<size_t>(got), kMaxOutput - out.size()));
    }
}

} // namespace

std::optional<std::string> RunForOutput(const std::vector<std::string>& argv,
                                        std::chrono::milliseconds limit)
{
    if (argv.empty() || argv[0].empty())
        return std::nullopt;
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the dup2 copy on descriptor 1
    // does not inherit that flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;

    std::vector<char*> args = ExecArguments(argv);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own, so a time-out ends whatever it started too.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t empty;
    sigemptyset(&empty);
    // A child inherits the caller's blocked signals, so it is given an empty mask.
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    // The parent must also close its write end after the spawn, or the read would never reach end
    // of file.
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }

    std::string output;
    const bool ended = ReadUntil(pipeFds[0], std::chrono::steady_clock::now() + limit, output);
    ::close(pipeFds[0]);
    // A negative pid addresses the whole process group, whose id equals the child's pid because of
    // the setpgroup value 0.
    if (!ended)
        ::kill(-pid, SIGKILL);
    // The child is waited for after a kill too, so no zombie remains.
    const int status = WaitExitStatus(pid);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}
