/*
 * Without root the steps run in this process; with root they run in a forked child whose exit code
 * becomes the test result. True also covers a failed fork, which is already reported as a test
 * failure.
 */
#include "support/WithoutRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
// Tells "steps not run" apart from the child's 0 (passed) and 1 (failed).
constexpr int kCannotBecomeNobody = 77;

bool HandToNobody(const std::string& home)
{
    namespace fs = std::filesystem;
    // lchown changes a link itself, so a link leading out of the sandbox leaves its target's owner
    // alone.
    if (::lchown(home.c_str(), kNobody, kNogroup) != 0)
        return false;
    std::error_code error;
    for (fs::recursive_directory_iterator it(home, error), end; !error && it != end;
         it.increment(error)) {
        if (::lchown(it->path().c_str(), kNobody, kNogroup) != 0)
            return false;
    }
    return !error;
}

} // namespace

bool RunWithoutRoot(const std::string& home, const std::function<void()>& steps)
{
    if (::geteuid() != 0) {
        steps();
        return true;
    }
    if (!HandToNobody(home))
        return false;

    std::fflush(nullptr); // or the child would print our pending output again
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return true;
    }
    if (child == 0) {
        // The user id goes last: once it is given up, the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0 ||
            ::access(home.c_str(), R_OK | W_OK | X_OK) != 0)
            ::_exit(kCannotBecomeNobody);
        steps();
        // _exit does not flush stdio, so the child's messages would be lost.
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotBecomeNobody)
        return false;
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the steps run as nobody failed (see above)";
    return true;
}
