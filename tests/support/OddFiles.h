#pragma once
// Things a user (or a mishap) can leave in place of a data file, and a guard
// that turns a reader stuck on one into a failed test instead of a stalled
// run.
#include <string>

enum class OddFile {
    Fifo,        // a named pipe nobody writes to: a blocking open never returns
    DevZeroLink, // a link to /dev/zero: a read to the end never ends
    Oversized,   // a sparse 1 GiB file, over every reader's limit
};

inline constexpr OddFile kOddFiles[] = {OddFile::Fifo, OddFile::DevZeroLink, OddFile::Oversized};

// "FIFO", "link to /dev/zero", "1 GiB file", for traces.
const char* OddFileName(OddFile kind);

// How the reader's log line ends for it: "is not a regular file" or "is larger than".
const char* OddFileProblem(OddFile kind);

// Replaces whatever is at `path` with `kind`; false when it cannot.
bool PlaceOddFile(const std::string& path, OddFile kind);

// While it lives, a step that blocks for `seconds` ends the process with
// SIGALRM, and one that reads without end runs out of address space (1 GiB
// over what is mapped at its start) and fails with bad_alloc.
class BoundedStep {
public:
    explicit BoundedStep(unsigned seconds = 10);
    ~BoundedStep();
    BoundedStep(const BoundedStep&) = delete;
    BoundedStep& operator=(const BoundedStep&) = delete;

private:
    bool m_capped = false;
    unsigned long long m_savedSoft = 0;
};
