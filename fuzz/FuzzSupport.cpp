#include "FuzzSupport.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/Paths.h"
#include "platform/Folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string g_root;

void RemoveRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
}

void SetFolderVariable(const char* name, const std::string& value)
{
    ::setenv(name, value.c_str(), 1);
}

} // namespace

void UsePrivateRoot()
{
    if (!g_root.empty())
        return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vltr-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        FuzzFail("mkdtemp failed: no private root");
    g_root = pattern;
    // A run ended by its limits exits normally; a crash leaves the root for a look.
    std::atexit(RemoveRoot);

    SetFolderVariable("HOME", g_root + "/home");
    SetFolderVariable("XDG_CONFIG_HOME", g_root + "/home/.config");
    SetFolderVariable("XDG_DATA_HOME", g_root + "/home/.local/share");
    SetFolderVariable("XDG_CACHE_HOME", g_root + "/home/.cache");
    SetFolderVariable("WINEPREFIX", g_root + "/wine");
    SetFolderVariable("VALTORIN_USER_DIR", g_root + "/user/");
    SetFolderVariable("VALTORIN_EXE_DIR", g_root + "/exe");
    SetFolderVariable("VALTORIN_COMMON_DIR", g_root + "/common/");
    SetFolderVariable("VALTORIN_PASSWORD_STORE", "file");
    // An empty folder of its own: the native-game search still runs on every
    // settings load, but finds nothing, stats no system folder and can start
    // no helper (flatpak) from outside the root.
    SetFolderVariable("PATH", g_root + "/path");
    // A fixed zone: each log line calls tzset(), which with TZ unset stats
    // /etc/localtime again every time.
    SetFolderVariable("TZ", "UTC");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    CreateFolderWithParents(g_root + "/home");
    CreateFolderWithParents(g_root + "/exe");
    CreateFolderWithParents(g_root + "/path");

    InitFolders();
    InitGameTable();
    // A folder that is never created: every log line is dropped.
    SetLogFolder(g_root + "/no-log/");
}

void RequireLoopbackOnly()
{
    // /proc/net/dev: two header lines, then one "name: counters" line per interface.
    std::FILE* devices = std::fopen("/proc/net/dev", "r");
    if (!devices)
        FuzzFail("cannot read /proc/net/dev to see the network");
    char line[512];
    int number = 0;
    bool onlyLoopback = true;
    while (std::fgets(line, sizeof(line), devices)) {
        if (++number <= 2)
            continue;
        char name[64] = {};
        if (std::sscanf(line, " %63[^:]", name) == 1 && std::string(name) != "lo")
            onlyLoopback = false;
    }
    std::fclose(devices);
    if (!onlyLoopback)
        FuzzFail("a network beyond loopback is reachable: run in a namespace (unshare -rn)");
}

void WriteUserFile(const char* name, std::string_view bytes)
{
    // Plain descriptors rather than stdio: a FILE's buffer is a fresh 4 KiB
    // allocation per input, which AddressSanitizer fills. The mode is the
    // one fopen gives (0666 less the umask).
    int fd = ::open(UserDataPath(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        FuzzFail("cannot write a file in the private root");
    for (size_t done = 0; done < bytes.size();) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            FuzzFail("short write in the private root");
        done += static_cast<size_t>(written);
    }
    ::close(fd);
}

void RemoveUserFile(const char* name)
{
    ::unlink(UserDataPath(name).c_str());
}

void FuzzFail(const char* what)
{
    std::fprintf(stderr, "\n==FUZZ== invariant broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}
