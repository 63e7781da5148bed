// Colour-code stripping: the two walks, and their bounds on both buffers.
#include "protocol/ColorCodes.h"
#include "support/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Stripper = const char* (*)(const char*, char*, int32_t);

// Runs `strip` with the input (and its terminator) ending at a guard page and
// the output followed by canary bytes that must stay untouched.
std::string Strip(Stripper strip, const std::string& text, int32_t size = 64)
{
    GuardedBuffer input(text.c_str(), text.size() + 1);
    // Eight canary bytes follow the size the stripper is told, so a write one past the end changes
    // a '#'.
    std::string out(static_cast<size_t>(size) + 8, '#');
    const char* result = strip(input.data(), out.data(), size);
    EXPECT_EQ(result, out.data());
    EXPECT_EQ(out.substr(static_cast<size_t>(size)), std::string(8, '#')) << "wrote past the buffer";
    EXPECT_NE(std::memchr(out.data(), '\0', static_cast<size_t>(size)), nullptr) << "not terminated";
    // Everything behind the text is cleared.
    size_t length = std::strlen(out.c_str());
    // The first non-zero byte from the terminator on must be the first canary. For "abc" in 64
    // bytes, bytes 3 to 63 are zero and byte 64 is '#'.
    EXPECT_EQ(out.find_first_not_of('\0', length), static_cast<size_t>(size));
    return out.c_str();
}

struct Case {
    const char* text;
    const char* expected;
};

TEST(RemoveColorCodes, Walk)
{
    // A caret takes the character after it along, whatever that is, and "^^" puts out one caret
    // while its second one opens the next code. So "^^^1x" gives '^', '^', then drops "^1" and
    // keeps 'x'.
    const Case cases[] = {
        {"^1Red^^Blue", "Red^lue"}, // the second caret of a pair starts the next code
        {"plain name", "plain name"},
        {"^1^2^3", ""},
        {"^^", "^"},
        {"^^^1x", "^^x"},
        {"abc^", "abc"},
        {"^", ""},
        {"", ""},
        {"a^ b", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Strip(RemoveColorCodes, c.text), c.expected) << '"' << c.text << '"';
}

TEST(StripColorCodes, SameTextItsLengthAndNothingBehindTouched)
{
    const struct {
        const char* text;
        size_t size;
        const char* expected;
    } cases[] = {
        {"^1Red^^Blue", 64, "Red^lue"}, {"^^^1x", 64, "^^x"}, {"abc^", 64, "abc"},
        {"^1abcdef", 4, "abc"},         {"abcdef", 1, ""},    {"ab^^cd", 3, "ab"},
    };
    for (const auto& c : cases) {
        GuardedBuffer input(c.text, std::strlen(c.text) + 1);
        std::string out(c.size + 8, '#');
        const size_t length = StripColorCodes(input.data(), out.data(), c.size);
        EXPECT_EQ(std::string(out.c_str()), c.expected) << c.text;
        EXPECT_EQ(length, std::strlen(c.expected)) << c.text;
        // Unlike the walks checked through Strip, this one must leave the bytes behind its
        // terminator alone. With size 4 and "abc" the buffer has 12 bytes, 4 are written and 8
        // must still be '#'.
        EXPECT_EQ(out.substr(length + 1), std::string(c.size + 7 - length, '#')) << c.text;
    }
}

TEST(RemoveColorCodesEx, Walk)
{
    // The extended walk also drops five-character codes such as "^c123" and "^id05" whole. "^c1x"
    // is not such a code and loses just its first two characters.
    const Case cases[] = {
        {"^1Red^^Blue", "Red^lue"},
        {"^c123Server", "Server"},
        {"^id05^c123Name", "Name"},
        {"^c1x", "1x"},
        {"^c12", ""},
        {"name^", "name"},
        {"^^", "^"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Strip(RemoveColorCodesEx, c.text), c.expected) << '"' << c.text << '"';
}

TEST(RemoveColorCodes, OutputBounds)
{
    for (Stripper strip : {RemoveColorCodes, RemoveColorCodesEx}) {
        EXPECT_EQ(Strip(strip, "abcdef", 4), "abc");
        EXPECT_EQ(Strip(strip, "abcdef", 1), "");
        EXPECT_EQ(Strip(strip, "abc", 4), "abc");
        // Each pair yields one caret and moves on by one, so 500 carets fill all 15 places before
        // the terminator.
        EXPECT_EQ(Strip(strip, std::string(500, '^'), 16), std::string(15, '^'));
    }
    // The extended walk stops where the input position reaches the size.
    EXPECT_EQ(Strip(RemoveColorCodesEx, "^1abcdef", 4), "ab");
    // The plain walk counts output instead: the dropped "^1" costs no room, so three letters fit
    // where the extended walk gives two.
    EXPECT_EQ(Strip(RemoveColorCodes, "^1abcdef", 4), "abc");
}

TEST(RemoveColorCodes, AbsentTextGivesEllipsis)
{
    // For a null input the result is a separate text and not the buffer, which must keep its old
    // content.
    char out[8] = "keep";
    EXPECT_STREQ(RemoveColorCodes(nullptr, out, sizeof(out)), "...");
    EXPECT_STREQ(RemoveColorCodesEx(nullptr, out, sizeof(out)), "...");
    EXPECT_STREQ(out, "keep");
}

} // namespace
