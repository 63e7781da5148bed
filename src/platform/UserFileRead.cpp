/*
 * Reads a whole file into memory under a size limit and reports the outcome as a status the caller
 * can test or log. ReadUserFile opens first and then inspects the open descriptor, so type and
 * size belong to the very file being read even if the path is replaced meanwhile. The limit is
 * tested against the reported size and again as data arrives. Failures after reading has begun
 * drop the partial content.
 */
#include "platform/UserFileRead.h"

#include "platform/System.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns one descriptor and closes it on every way out of ReadUserFile; a negative value means there
// is nothing to close.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor number twice, the second time perhaps after it had
    // been reused.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

UserFileRead Result(UserFileStatus status, size_t limit, int error = 0)
{
    return {status, error, limit};
}

} // namespace

std::string UserFileRead::Problem() const
{
    switch (status) {
    case UserFileStatus::Read:
        return "was read";
    case UserFileStatus::Missing:
        return "does not exist";
    case UserFileStatus::NotRegularFile:
        return "is not a regular file";
    case UserFileStatus::TooBig:
        return "is larger than " + std::to_string(limit) + " bytes";
    case UserFileStatus::ReadError:
        // Shares the return below, which also serves a value outside the enum.
        break;
    }
    return "could not be read: " + SystemErrorText(error);
}

UserFileRead ReadUserFile(const std::string& path, size_t limit, std::string& bytes)
{
    bytes.clear();
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        // Saved at once, because later library calls may change errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Result(UserFileStatus::Missing, limit, error);
        return Result(UserFileStatus::ReadError, limit, error);
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return Result(UserFileStatus::ReadError, limit, errno);
    if (!S_ISREG(st.st_mode))
        return Result(UserFileStatus::NotRegularFile, limit);
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit)
        return Result(UserFileStatus::TooBig, limit);

    // The size is a hint only (a file may grow while it is read, and some
    // report 0): read to the end, but never past the limit.
    bytes.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd.Get(), chunk, sizeof(chunk));
        // A signal interrupted the read before any data came; trying again loses nothing.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            bytes.clear();
            return Result(UserFileStatus::ReadError, limit, error);
        }
        if (got == 0)
            return Result(UserFileStatus::Read, limit);
        // Tested before appending, so `bytes` never outgrows the limit: with a limit of 100 and 90
        // bytes held, a chunk of 20 is refused, while one of 10 fits.
        if (bytes.size() + static_cast<size_t>(got) > limit) {
            bytes.clear();
            return Result(UserFileStatus::TooBig, limit);
        }
        bytes.append(chunk, static_cast<size_t>(got));
    }
}
