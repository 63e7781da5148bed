/*
 * Checks that ReadUserFile hands over bytes only for a regular file within the limit, and
 * otherwise reports a status and no bytes. Each table row carries a function that puts its file in
 * place; the loop runs it right before the read and compares status, bytes and Refused().
 */
#include "platform/UserFileRead.h"
#include "support/OddFiles.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

TEST(UserFileRead, ReadsOnlyRegularFilesWithinTheLimit)
{
    Sandbox sandbox;
    const std::string target = sandbox.Path("target");
    WriteWholeFile(target, "12345678");
    struct Case {
        const char* what;
        std::function<std::string()> place; // returns the path to read
        size_t limit;
        UserFileStatus status;
        std::string bytes;
    };
    // The returned function runs later, in the loop, when the parameters of this helper are gone,
    // so name and bytes are captured by value. The sandbox outlives the table and can be held by
    // reference.
    auto file = [&](const std::string& name, const std::string& bytes) {
        return [&sandbox, name, bytes] {
            WriteWholeFile(sandbox.Path(name), bytes);
            return sandbox.Path(name);
        };
    };
    auto odd = [&](const std::string& name, OddFile kind) {
        return [&sandbox, name, kind] {
            EXPECT_TRUE(PlaceOddFile(sandbox.Path(name), kind));
            return sandbox.Path(name);
        };
    };
    auto link = [&](const std::string& name, const std::string& to) {
        return [&sandbox, name, to] {
            EXPECT_EQ(::symlink(to.c_str(), sandbox.Path(name).c_str()), 0);
            return sandbox.Path(name);
        };
    };
    // The limit is inclusive: 8 bytes at limit 8 are read, 9 are too big. Links are judged by what
    // they lead to, so a dangling one counts as missing, as does a path that runs through a
    // regular file.
    const Case cases[] = {
        {"a regular file", file("plain", std::string("a\0b", 3)), 16, UserFileStatus::Read, std::string("a\0b", 3)},
        {"an empty file", file("empty", ""), 16, UserFileStatus::Read, ""},
        {"exactly the limit", file("full", "12345678"), 8, UserFileStatus::Read, "12345678"},
        {"one byte over", file("over", "123456789"), 8, UserFileStatus::TooBig, ""},
        {"sparse 1 GiB", odd("huge", OddFile::Oversized), 4 << 20, UserFileStatus::TooBig, ""},
        {"a link to a regular file", link("good-link", target), 16, UserFileStatus::Read, "12345678"},
        {"no file", [&] { return sandbox.Path("none"); }, 16, UserFileStatus::Missing, ""},
        {"a file in place of a folder", [&] { return target + "/below"; }, 16, UserFileStatus::Missing, ""},
        {"a dangling link", link("dangling", sandbox.Path("gone")), 16, UserFileStatus::Missing, ""},
        {"a FIFO", odd("fifo", OddFile::Fifo), 16, UserFileStatus::NotRegularFile, ""},
        {"a link to /dev/zero", odd("zero", OddFile::DevZeroLink), 1 << 20, UserFileStatus::NotRegularFile, ""},
        {"a folder", [&] { return sandbox.Root(); }, 16, UserFileStatus::NotRegularFile, ""},
        // Size 0 on stat, but content: the limit holds while reading too.
        {"a growing /proc file", [] { return std::string("/proc/self/maps"); }, 16, UserFileStatus::TooBig, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.place();
        // Old content must not survive a failed read, since a caller could take it for the file's
        // bytes; the rows without a successful read expect an empty string here.
        std::string bytes = "stale";
        BoundedStep bounded;
        const UserFileRead read = ReadUserFile(path, c.limit, bytes);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(bytes, c.bytes);
        // A missing file is an ordinary outcome and not a refusal, while TooBig and NotRegularFile
        // are refusals.
        EXPECT_EQ(read.Refused(), c.status != UserFileStatus::Read && c.status != UserFileStatus::Missing);
    }
}

} // namespace
