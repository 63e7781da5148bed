#include "launch/DesktopIntegration.h"

#include "core/GameTable.h"
#include "core/Text.h"
#include "launch/DesktopEntry.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/UserFileRead.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUrlEntryId = "valtorin-url.desktop";

std::string AutostartEntryPath()
{
    return UserConfigFolder() + "/autostart/Valtorin.desktop";
}

// $XDG_DATA_HOME, or ~/.local/share when unset or relative.
std::string UserDataHome()
{
    const char* env = std::getenv("XDG_DATA_HOME");
    std::string base = (env && env[0] == '/') ? std::string(env)
                                              : WithTrailingSlash(HomeFolder()) + ".local/share";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

// The entries name the window's command, whatever the running file is called:
// "valtorin" in an installed tree, the build's "Valtorin" otherwise.
std::string ExecutablePath(const char* exeFolder)
{
    const std::string folder = exeFolder ? exeFolder : "";
    return WithTrailingSlash(folder) + (IsInstalledLayout(folder) ? "valtorin" : "Valtorin");
}

// The whole file, an empty text when it does not exist, nothing when it
// exists but cannot be read (then it must not be replaced).
std::optional<std::string> ReadExisting(const std::string& path)
{
    // mimeapps.list gathers every program's defaults; a few thousand lines
    // at most, far below this.
    constexpr size_t kMaxEntryFileBytes = 4 << 20;
    std::string bytes;
    UserFileRead read = ReadUserFile(path, kMaxEntryFileBytes, bytes);
    if (read.status == UserFileStatus::Missing)
        return std::string();
    if (!read.Ok())
        return std::nullopt;
    return bytes;
}

// Writes `content` unless the file already holds exactly that; these run at
// every start, so an unchanged file is left alone.
void WriteIfChanged(const std::string& path, const std::string& content)
{
    std::optional<std::string> existing = ReadExisting(path);
    if (existing && *existing == content)
        return;
    WriteFileAtomically(path, content);
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

} // namespace

void RegisterAutostart(const char* exeFolder)
{
    std::optional<std::string> exec = QuotedExecArgument(ExecutablePath(exeFolder));
    if (!exec)
        return;
    std::string content = "[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Valtorin\n"
                          "Exec=" + *exec + " /tasktray\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n";
    std::string path = AutostartEntryPath();
    if (!CreateFolderWithParents(FolderOf(path)))
        return;
    WriteIfChanged(path, content);
}

void UnregisterAutostart()
{
    ::unlink(AutostartEntryPath().c_str());
}

void RegisterUrlProtocols(const char* exeFolder)
{
    std::optional<std::string> exec = QuotedExecArgument(ExecutablePath(exeFolder));
    if (!exec)
        return;

    std::vector<std::string> mimeTypes;
    for (const GAME_INFO& game : GameTable) {
        std::string_view scheme = FieldText(game.ProtcolName);
        if (IsSafeSchemeName(scheme))
            mimeTypes.push_back("x-scheme-handler/" + std::string(scheme));
    }
    if (mimeTypes.empty())
        return;

    std::string mimeList;
    for (const std::string& type : mimeTypes)
        mimeList += type + ";";
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Valtorin\n"
                        "Exec=" + *exec + " %u\n"
                        "Terminal=false\n"
                        "NoDisplay=true\n"
                        "MimeType=" + mimeList + "\n";

    std::string applications = UserDataHome() + "/applications";
    if (CreateFolderWithParents(applications))
        WriteIfChanged(applications + "/" + kUrlEntryId, entry);

    std::string config = UserConfigFolder();
    if (!CreateFolderWithParents(config))
        return;
    std::string mimeApps = config + "/mimeapps.list";
    std::optional<std::string> existing = ReadExisting(mimeApps);
    if (!existing)
        return; // never replace a file we could not read: the user's other defaults live there
    std::string merged = MergeDefaultApplications(*existing, mimeTypes, kUrlEntryId);
    if (merged != *existing)
        WriteFileAtomically(mimeApps, merged);
}
