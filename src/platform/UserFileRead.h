#pragma once
// Reading a whole file the user may have put anything in place of: a FIFO, a
// device, a link to /dev/zero, or a file far larger than its kind ever is.
// The file is opened without blocking (a FIFO with no writer opens at once),
// only a regular file (a link to one is fine) is read, and never more than
// the caller's limit.
#include <cstddef>
#include <string>

enum class UserFileStatus {
    Read,           // `bytes` holds the whole file
    Missing,        // no such file (or a folder on the way is missing)
    NotRegularFile, // a FIFO, device, socket or folder
    TooBig,         // larger than the limit
    ReadError,      // open or read failed otherwise; `error` holds errno
};

struct UserFileRead {
    UserFileStatus status = UserFileStatus::Missing;
    int error = 0;
    size_t limit = 0;

    bool Ok() const { return status == UserFileStatus::Read; }
    // Neither read nor missing: the caller treats the file as damaged.
    bool Refused() const { return status != UserFileStatus::Read && status != UserFileStatus::Missing; }
    // What went wrong, for a log line: "is not a regular file", ...
    std::string Problem() const;
};

// Replaces `bytes` with the file's content when it is a regular file of at
// most `limit` bytes; `bytes` is left empty otherwise.
UserFileRead ReadUserFile(const std::string& path, size_t limit, std::string& bytes);
