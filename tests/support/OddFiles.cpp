/*
 * Puts awkward file system objects at a path and limits the time and address space a step may use
 * on them. BoundedStep changes process-wide state, the alarm and the address space limit, so two
 * of them should not overlap.
 */
#include "support/OddFiles.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

const char* OddFileName(OddFile kind)
{
    switch (kind) {
    case OddFile::Fifo:
        return "FIFO";
    case OddFile::DevZeroLink:
        return "link to /dev/zero";
    case OddFile::Oversized:
        return "1 GiB file";
    }
    return "?";
}

const char* OddFileProblem(OddFile kind)
{
    return kind == OddFile::Oversized ? "is larger than" : "is not a regular file";
}

bool PlaceOddFile(const std::string& path, OddFile kind)
{
    std::error_code ignored;
    // Needed because mkfifo and symlink refuse an existing path. Its error is dropped since a
    // missing file is fine and a real obstacle shows in the creation below.
    std::filesystem::remove(path, ignored);
    switch (kind) {
    case OddFile::Fifo:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case OddFile::DevZeroLink:
        return ::symlink("/dev/zero", path.c_str()) == 0;
    case OddFile::Oversized: {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // Extending by truncation sets the size to 1 << 30 = 1073741824 bytes without writing
        // data.
        bool ok = ::ftruncate(fd, off_t{1} << 30) == 0;
        return (::close(fd) == 0) && ok;
    }
    }
    return false;
}

namespace {

// Sanitizers reserve terabytes of address space up front: no cap under them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanCapAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCanCapAddressSpace = false;
#else
constexpr bool kCanCapAddressSpace = true;
#endif
#else
constexpr bool kCanCapAddressSpace = true;
#endif

// The first field of statm is the total program size in pages. A failed read gives 0, and
// BoundedStep then sets no cap.
unsigned long long MappedBytes()
{
    unsigned long long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

} // namespace

BoundedStep::BoundedStep(unsigned seconds)
{
    // The default action ends the process, even if a handler was installed before.
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(seconds);
    struct rlimit limit {};
    const unsigned long long mapped = MappedBytes();
    if (kCanCapAddressSpace && mapped > 0 && ::getrlimit(RLIMIT_AS, &limit) == 0) {
        m_savedSoft = limit.rlim_cur;
        limit.rlim_cur = mapped + (1ULL << 30);
        // A soft limit above the hard one would be rejected, so the cap is skipped then.
        if (limit.rlim_max == RLIM_INFINITY || limit.rlim_cur <= limit.rlim_max)
            m_capped = ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
}

BoundedStep::~BoundedStep()
{
    ::alarm(0);
    struct rlimit limit {};
    if (m_capped && ::getrlimit(RLIMIT_AS, &limit) == 0) {
        limit.rlim_cur = m_savedSoft;
        ::setrlimit(RLIMIT_AS, &limit);
    }
}
