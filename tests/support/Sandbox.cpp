/*
 * The constructor makes the folder and redirects the environment before it calls InitFolders and
 * sets the log folder. SetEnv saves what each variable held, and the destructor puts that back
 * before deleting the tree.
 */
#include "support/Sandbox.h"

#include "core/EventLog.h"
#include "core/Paths.h"
#include "platform/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

Sandbox::Sandbox()
{
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vltr-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = pattern;

    SetEnv("HOME", m_root + "/home");
    SetEnv("XDG_CONFIG_HOME", m_root + "/home/.config");
    SetEnv("XDG_DATA_HOME", m_root + "/home/.local/share");
    SetEnv("WINEPREFIX", WinePrefix());
    SetEnv("VALTORIN_USER_DIR", UserDir());
    SetEnv("VALTORIN_EXE_DIR", ExeDir());
    SetEnv("VALTORIN_COMMON_DIR", CommonDir());
    // Never the developer's real keyring.
    SetEnv("VALTORIN_PASSWORD_STORE", "file");
    CreateFolderWithParents(m_root + "/home");
    CreateFolderWithParents(ExeDir());
    CreateFolderWithParents(WinePrefix());

    InitFolders();
    SetLogFolder(g_szUserDataFolder);
}

Sandbox::~Sandbox()
{
    for (auto& [name, value] : m_savedEnv) {
        // No saved value means the variable was unset before, which differs from being empty.
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // A test may have taken permissions away from the root folder; without the owner's bits its
    // entries could not be removed. Errors are swallowed because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::permissions(m_root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_root, ignored);
}

void Sandbox::SetEnv(const std::string& name, const std::string& value)
{
    // Only the first call saves: from /a, setting /b and then /c still restores /a.
    if (!m_savedEnv.count(name)) {
        const char* old = std::getenv(name.c_str());
        m_savedEnv[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
}

std::string ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path)
{
    // Folders count as well, and a dangling link does not, since stat follows links.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}
