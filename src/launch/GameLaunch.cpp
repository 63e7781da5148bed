#include "launch/GameLaunch.h"

#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "core/NativeGames.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "platform/Spawn.h"
#include "storage/Settings.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kInvalidPathText[] =
    "Invalid game path!\nReason: Install path may not be correct or doesn't exsist.\n"
    "Solution: Go to the Options then setup the game paths correct.";
const char kCannotExecuteText[] =
    "Couldn't execute game.\nReason: Install path may not be correct or doesn't exsist.\n"
    "Solution: Go to the Options then setup the game paths correct.";

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "C:\..." or "c:/..." (drive letter), or "\..." (the current drive, taken as C).
bool IsWindowsPath(std::string_view path)
{
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return true;
    return !path.empty() && path[0] == '\\' && (path.size() < 2 || path[1] != '\\');
}

std::string WinePrefix()
{
    const char* env = std::getenv("WINEPREFIX");
    std::string prefix = env && *env ? env : WithTrailingSlash(HomeFolder()) + ".wine";
    return WithTrailingSlash(prefix);
}

// The entry of `folder` named `name`: the exact name when it exists, else the
// first entry that differs only in ASCII case (Windows names ignore case),
// else `name` itself.
std::string MatchEntry(const std::string& folder, const std::string& name)
{
    if (name.empty() || ::access((folder + name).c_str(), F_OK) == 0)
        return name;
    std::string found = name;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

// The working directory: the path up to and including its last separator;
// without a separator the path itself when it is a folder, else none.
std::string FolderOf(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    if (cut != std::string::npos)
        return path.substr(0, cut + 1);
    return IsFolder(path) ? path : std::string();
}

// A relative program path would be looked up again from the new working
// directory; the user meant it from ours.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('/') == std::string::npos)
        return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof(cwd)))
        return path;
    return WithTrailingSlash(cwd) + path;
}

} // namespace

std::vector<std::string> SplitCommandWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true; // "" is an empty word of its own
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::vector<std::string> BuildJoinArguments(const SERVER_INFO& server, const GAME_INFO& game)
{
    std::vector<std::string> args = {
        "+connect",
        std::string(FieldText(server.szAddress)) + ":" + std::to_string(server.nPort),
        "+password",
        std::string(FieldText(server.szPrivatePassword)),
    };
    for (std::string& word : SplitCommandWords(FieldText(game.Cmd)))
        args.push_back(std::move(word));
    return args;
}

bool IsWindowsProgram(std::string_view path)
{
    return path.size() >= 4 && ::strncasecmp(path.data() + path.size() - 4, ".exe", 4) == 0;
}

std::string HostPathOf(const std::string& path)
{
    if (!IsWindowsPath(path))
        return path;
    std::string rest;
    std::string drive = "c:";
    if (path[0] != '\\') {
        drive = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])))) + ":";
        rest = path.substr(2);
    } else {
        rest = path;
    }
    std::string host = WinePrefix() + "dosdevices/" + drive;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = rest.size();
        std::string part = rest.substr(start, end - start);
        if (!part.empty())
            host += "/" + MatchEntry(host + "/", part);
        if (end == rest.size())
            break;
        start = end + 1;
    }
    // Keep a trailing separator (a folder).
    if (!rest.empty() && (rest.back() == '\\' || rest.back() == '/'))
        host += "/";
    return host;
}

std::vector<std::string> ProgramCommand(const std::string& path)
{
    // A Flatpak game found installed: "flatpak run <id>", flatpak from $PATH.
    if (path.rfind(kFlatpakRunPrefix, 0) == 0)
        return SplitCommandWords(path);
    if (!IsWindowsProgram(path))
        return {Absolute(path)};
    std::vector<std::string> words = SplitCommandWords(FieldText(AppSettings.WineCommand));
    if (words.empty())
        words.push_back("wine");
    words.push_back(IsWindowsPath(path) ? path : Absolute(path));
    return words;
}

bool LaunchGame(const GAME_INFO& game, const std::vector<std::string>& params)
{
    const std::string path(FieldText(game.Path));
    if (path.empty()) {
        ShowMessageBox("Error!", kInvalidPathText, MsgButtons::Ok, MsgIcon::Error);
        return false;
    }

    const bool windowsProgram = IsWindowsProgram(path);
    const std::string hostPath = windowsProgram ? HostPathOf(path) : path;
    const std::string folder = FolderOf(hostPath);
    LogMessage(LOG_OPERATION, "%s", path.c_str());

    // Wine itself starts whatever the path, then fails on its own terminal:
    // a missing program is caught here so the user sees why.
    bool started = false;
    if (!windowsProgram || IsFile(hostPath)) {
        std::vector<std::string> argv = ProgramCommand(path);
        argv.insert(argv.end(), params.begin(), params.end());
        started = SpawnDetached(argv, folder);
    }
    if (!started) {
        ShowMessageBox("Error!", kCannotExecuteText, MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    return true;
}
