/*
 * Replaces whole files through a temporary file and a rename, and clears away temporary files that
 * an interrupted rewrite left. The writer resolves the target first, so the temporary file sits
 * beside the file it replaces and the rename stays within one folder. Writer and cleanup share the
 * same mark and letter count, which keeps the names they make and recognise in step.
 */
#include "platform/AtomicFile.h"

#include "platform/SaveTarget.h"

#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write may take fewer bytes than asked, so the written part is cut off and the rest is tried
// again; a signal interruption is simply retried.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk.
void SyncFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    // A bare file name syncs the current folder, "/x" syncs the root, and "/a/b" syncs "/a".
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

constexpr std::string_view kTempMark = ".tmp";
constexpr size_t kTempLetters = 6; // mkstemp's XXXXXX

mode_t ModeFor(const std::string& path, SavedFileMode mode)
{
    if (mode == SavedFileMode::OwnerOnly)
        return 0600;
    struct stat existing {};
    // The mask drops the file-type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    return (::stat(path.c_str(), &existing) == 0) ? (existing.st_mode & 07777) : 0644;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, SavedFileMode mode)
{
    std::optional<std::string> target = SaveTarget(path);
    if (!target)
        return false;
    std::string temp = *target + std::string(kTempMark) + std::string(kTempLetters, 'X');
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, ModeFor(*target, mode)); // mkstemp creates 0600

    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close comes first in the expression so the descriptor is released even after a failed write;
    // its own error also stops the rename.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target->c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(*target);
    return true;
}

bool IsAtomicTempName(std::string_view name, std::string_view base)
{
    // For base "a.cfg" the length must be 5 + 4 + 6 = 15, as in "a.cfg.tmpAb12Z9". Checking it
    // first makes the later prefix cuts leave exactly six characters.
    if (name.size() != base.size() + kTempMark.size() + kTempLetters || !name.starts_with(base))
        return false;
    name.remove_prefix(base.size());
    if (!name.starts_with(kTempMark))
        return false;
    name.remove_prefix(kTempMark.size());
    for (char c : name) {
        bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

int RemoveAtomicTempFiles(const std::string& folder, const std::vector<std::string>& bases)
{
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        bool ours = false;
        for (const std::string& base : bases)
            ours = ours || IsAtomicTempName(name, base);
        if (!ours)
            continue;
        // Only a plain file we could have made: never a link, folder or device.
        std::string path = prefix + std::string(name);
        struct stat st {};
        // lstat does not follow links, so a link with a matching name is skipped. Only successful
        // removals are counted.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
