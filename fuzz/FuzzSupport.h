#pragma once
// What every fuzz target shares: a private temporary root in place of every
// folder the program reads or writes, and the check that turns a broken
// invariant into a crash libFuzzer keeps as a reproducer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Creates the root once per process (mkdtemp under $TMPDIR, removed at exit),
// points HOME, the XDG folders, the Wine prefix, PATH and the program's three
// folders into it, fixes the time zone, forces the file password store, fills
// the game table and sends the event log nowhere (a long run would otherwise
// grow it without end).
void UsePrivateRoot();

// Aborts unless the process sees no network but loopback: for targets whose
// input may name a host that would be looked up.
void RequireLoopbackOnly();

// Replaces `name` in the user data folder with the bytes.
void WriteUserFile(const char* name, std::string_view bytes);

// Removes `name` from the user data folder, if it is there.
void RemoveUserFile(const char* name);

// The fuzz input as text (it may hold zero bytes).
inline std::string_view InputText(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Prints the broken invariant and aborts, so the input is saved as a crash.
[[noreturn]] void FuzzFail(const char* what);

#define FUZZ_REQUIRE(condition, what) \
    do {                              \
        if (!(condition))             \
            FuzzFail(what);           \
    } while (0)
