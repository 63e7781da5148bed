/*
 * Follows a chain of symbolic links by hand, one lstat and readlink at a time, so that each link's
 * owner can be checked before its target is used. The walk ends at the first path that is missing
 * or is no link. Each refusal is noted with the path first asked for, and nothing is opened or
 * written here.
 */
#include "platform/SaveTarget.h"

#include "platform/FileNotes.h"
#include "platform/System.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> LinkText(const std::string& link)
{
    char text[PATH_MAX];
    ssize_t length = ::readlink(link.c_str(), text, sizeof(text));
    // readlink cuts a long target without saying so; a result that fills the buffer may be
    // incomplete and is refused.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(text))
        return std::nullopt;
    return std::string(text, static_cast<size_t>(length));
}

} // namespace

std::optional<std::string> SaveTarget(const std::string& path)
{
    std::string current = path;
    // The extra round examines the end of the chain: 40 links use rounds 0 to 39, and round 40
    // returns their target.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return current; // a new file, or the missing end of a dotfiles link
            NoteFileProblem("Cannot save " + path + ": " + current + ": " + SystemErrorText(errno));
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode))
            return current;
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            NoteFileProblem("Not saving " + path + ": the link " + current + " belongs to user " +
                            std::to_string(st.st_uid) + " and is not followed");
            return std::nullopt;
        }
        std::optional<std::string> target = LinkText(current);
        if (!target || target->empty()) {
            NoteFileProblem("Cannot save " + path + ": the link " + current + " cannot be read");
            return std::nullopt;
        }
        // A relative target counts from the link's own folder: "/home/u/.rc" pointing to "dots/rc"
        // gives "/home/u/dots/rc".
        current = (*target)[0] == '/' ? *target : FolderOf(current) + "/" + *target;
    }
    NoteFileProblem("Cannot save " + path + ": too many links");
    return std::nullopt;
}
