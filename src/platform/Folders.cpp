/*
 * Works out folder paths afresh on every call from environment variables, the password database
 * and /proc/self/exe, and keeps nothing between calls. The program folder follows from the
 * executable's own path and a test for the installed layout; the data folders take an override
 * first, then an XDG variable, then a default. A variable set to nothing counts as unset
 * throughout. Apart from CreateFolderWithParents nothing here changes the disk, so a returned data
 * folder need not exist yet.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSlash(std::string path)
{
    // Stops at one character so that "/" stays the root instead of becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string WithTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

std::string HomeFolder()
{
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty())
        return home;
    // A later password lookup may overwrite this entry, so the folder is copied into the returned
    // string.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string UserConfigFolder()
{
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/')
        config = WithTrailingSlash(HomeFolder()) + ".config";
    return WithoutTrailingSlash(config);
}

std::string LocateExecutableFolder()
{
    std::string overridden = EnvOrEmpty("VALTORIN_EXE_DIR");
    if (!overridden.empty())
        return WithoutTrailingSlash(overridden);
    return ProgramFolderFor(RunningExecutableFolder());
}

bool IsInstalledLayout(const std::string& exeFolder)
{
    const std::string folder = WithoutTrailingSlash(exeFolder);
    const size_t slash = folder.rfind('/');
    // Both halves must hold: for "/opt/app/bin" the last part is "bin", and then
    // "/opt/app/share/valtorin" must be a folder.
    if (slash == std::string::npos || folder.compare(slash + 1, std::string::npos, "bin") != 0)
        return false;
    return IsFolder(folder.substr(0, slash) + "/share/valtorin");
}

std::string ProgramFolderFor(const std::string& exeFolder)
{
    const std::string folder = WithoutTrailingSlash(exeFolder);
    if (!IsInstalledLayout(folder))
        return folder;
    return folder.substr(0, folder.rfind('/')) + "/share/valtorin";
}

std::string RunningExecutableFolder()
{
    char buffer[4096];
    // readlink adds no ending zero, so the string below is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    std::string exe(buffer, static_cast<size_t>(length));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string LocateUserDataFolder()
{
    std::string overridden = EnvOrEmpty("VALTORIN_USER_DIR");
    if (!overridden.empty())
        return WithTrailingSlash(overridden);

    // The XDG rules ignore relative values.
    std::string base = EnvOrEmpty("XDG_DATA_HOME");
    if (base.empty() || base.front() != '/')
        base = WithTrailingSlash(HomeFolder()) + ".local/share";
    return WithTrailingSlash(base) + "VLTR/";
}

std::string LocateCommonDataFolder()
{
    std::string overridden = EnvOrEmpty("VALTORIN_COMMON_DIR");
    if (!overridden.empty())
        return WithTrailingSlash(overridden);

    std::string dirs = EnvOrEmpty("XDG_DATA_DIRS");
    // Without a ':' find gives npos and substr takes the whole list; "/a:/b" gives "/a".
    std::string first = dirs.substr(0, dirs.find(':'));
    if (first.empty() || first.front() != '/')
        first = "/usr/local/share";
    return WithTrailingSlash(first) + "VLTR/";
}

bool CreateFolderWithParents(const std::string& path)
{
    if (path.empty())
        return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash, so "/a/b" makes "/a" and then "/a/b";
        // npos ends the loop after the full path.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || partial == "/")
            continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported when a plain file has the name, so the result is checked to be a
    // folder.
    return IsFolder(WithoutTrailingSlash(path));
}
