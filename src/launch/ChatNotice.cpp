/*
 * Finds a running IRC client of the current user and passes it one-line commands. Connecting looks
 * through the candidate folders for a WeeChat FIFO that has a reader, then falls back to a scan of
 * /proc for HexChat. The outcome is kept in one file-level channel, which sending reads and
 * disconnecting resets. A send therefore needs a successful connect first and returns false
 * without one.
 */
#include "launch/ChatNotice.h"

#include "core/MessageBox.h"
#include "platform/Folders.h"
#include "platform/Spawn.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Client { None, WeeChatFifo, HexChat };

struct Channel {
    Client client = Client::None;
    // Open descriptor owned by the channel, or -1. It stays -1 for HexChat, which gets a new
    // process per command instead.
    int fifo = -1;
};

Channel g_channel; // user-interface thread only

std::string EnvFolder(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to an empty text counts as unset, so the callers' fallback folders apply.
    return value && *value ? WithTrailingSlash(value) : std::string();
}

std::vector<std::string> WeeChatFolders()
{
    const std::string home = WithTrailingSlash(HomeFolder());
    std::vector<std::string> folders;
    if (std::string weechatHome = EnvFolder("WEECHAT_HOME"); !weechatHome.empty())
        folders.push_back(weechatHome);
    if (std::string runtime = EnvFolder("XDG_RUNTIME_DIR"); !runtime.empty()) {
        folders.push_back(runtime + "weechat/");
    } else {
        std::string cache = EnvFolder("XDG_CACHE_HOME");
        folders.push_back((cache.empty() ? home + ".cache/" : cache) + "weechat/");
    }
    std::string data = EnvFolder("XDG_DATA_HOME");
    folders.push_back((data.empty() ? home + ".local/share/" : data) + "weechat/");
    folders.push_back(home + ".weechat/");
    return folders;
}

bool IsFifoName(const char* name)
{
    static const char kBase[] = "weechat_fifo";
    const size_t baseLength = sizeof(kBase) - 1;
    if (std::strncmp(name, kBase, baseLength) != 0)
        return false;
    const char* rest = name + baseLength;
    if (*rest == '\0')
        return true;
    // "weechat_fifo_123" passes, while "weechat_fifo_", "weechat_fifo2" and "weechat_fifo_12a" do
    // not.
    if (*rest++ != '_' || *rest == '\0')
        return false;
    for (; *rest; ++rest) {
        if (!std::isdigit(static_cast<unsigned char>(*rest)))
            return false;
    }
    return true;
}

// Opening for writing without blocking fails at once (ENXIO) when no WeeChat
// reads the FIFO, so a stale one left by a crash is passed over.
int OpenWeeChatFifo()
{
    for (const std::string& folder : WeeChatFolders()) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        int fd = -1;
        while (dirent* entry = ::readdir(dir)) {
            if (!IsFifoName(entry->d_name))
                continue;
            std::string path = folder + entry->d_name;
            // O_NONBLOCK also stays in force for later writes, so a full pipe cannot hang the user
            // interface. O_NOFOLLOW refuses a symbolic link under this name, and O_CLOEXEC keeps
            // the descriptor out of programs started later.
            fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            struct stat st {};
            // Tested on the open descriptor, not the path, so the object checked is the one
            // written to. A regular file of this name would open without error and is turned away
            // here.
            if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::getuid())
                break;
            ::close(fd);
            // Without the reset, a folder whose last candidate was rejected would return a closed
            // descriptor.
            fd = -1;
        }
        ::closedir(dir);
        if (fd >= 0)
            return fd;
    }
    return -1;
}

// A HexChat process of this user.
bool HexChatRunning()
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    const uid_t uid = ::getuid();
    while (dirent* entry = ::readdir(proc)) {
        // Process folders are named by their number; entries such as "self" or "meminfo" are
        // passed over.
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        std::string folder = std::string("/proc/") + entry->d_name;
        struct stat st {};
        // A process may end between the listing and this call, so a failed stat only skips it.
        if (::stat(folder.c_str(), &st) != 0 || st.st_uid != uid)
            continue;
        std::ifstream comm(folder + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "hexchat") {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

// A write may take only part of the text: if 4 of 10 bytes go through, the next round starts at
// offset 4. On failure some bytes may already have been sent.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false; // a full pipe (EAGAIN) is a client that does not read
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string StripControlCharacters(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        // The unsigned value matters: bytes from 0x80 up, as in UTF-8 text, could be negative as
        // plain char and would be dropped.
        if (byte >= 0x20 && byte != 0x7F)
            clean += c;
    }
    return clean;
}

bool MIRC_Connect()
{
    // Closes any earlier FIFO before it is overwritten, and leaves no client set if the search
    // fails.
    MIRC_Disconnect();
    int fd = OpenWeeChatFifo();
    if (fd >= 0) {
        g_channel.client = Client::WeeChatFifo;
        g_channel.fifo = fd;
        return true;
    }
    if (HexChatRunning()) {
        g_channel.client = Client::HexChat;
        return true;
    }
    ShowMessageBox("", "mIRC is unavailable.", MsgButtons::Ok);
    return false;
}

bool MIRC_Send(const char* text)
{
    const std::string clean = StripControlCharacters(text ? text : "");
    switch (g_channel.client) {
    case Client::WeeChatFifo:
        // "*" runs the line in the current buffer as if typed there.
        return WriteAll(g_channel.fifo, "*" + clean + "\n");
    case Client::HexChat: {
        // Only one leading slash is removed: "/ame hi" is passed on as "ame hi".
        std::string command = clean.empty() || clean[0] != '/' ? clean : clean.substr(1);
        return SpawnDetached({"hexchat", "-e", "--command=" + command});
    }
    case Client::None:
        break;
    }
    return false;
}

void MIRC_Disconnect()
{
    if (g_channel.fifo >= 0)
        ::close(g_channel.fifo);
    // With the descriptor back at -1, a second call closes nothing.
    g_channel = Channel{};
}
