#include "browse/CompareText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The order of two texts by their sort keys: -1, 0 or 1.
int CompareByKeys(const char* a, const char* b)
{
    unsigned char keyA[64], keyB[64];
    const size_t lengthA = CompareTextKey(a, keyA, sizeof(keyA));
    const size_t lengthB = CompareTextKey(b, keyB, sizeof(keyB));
    if (std::lexicographical_compare(keyA, keyA + lengthA, keyB, keyB + lengthB))
        return -1;
    if (std::lexicographical_compare(keyB, keyB + lengthB, keyA, keyA + lengthA))
        return 1;
    return 0;
}

struct TextOrder {
    const char* a;
    const char* b;
    int expected; // CompareText(a, b); the swapped call must give the opposite
};

TEST(CompareTextTest, OrdersByFoldedCharactersAfterLeadingBlanks)
{
    const TextOrder cases[] = {
        {"", "", 0},
        {"   alpha", "Alpha", 0},        // leading blanks and case do not count
        {"abc", "ABC", 0},
        {"   ", "", 0},                   // blanks only: the empty text
        {"abc", "abcd", -1},              // a prefix sorts first
        {"", "a", -1},
        {"Zeta", "alpha", 1},             // case ignored, not byte order
        {"_", "a", 1},                    // letters fold to upper case, below '_'
        {"a b", "ab", -1},                // inner blanks count
        {"\ta", "a", -1},                 // only the blank is skipped, not a tab
        {"\xc3\xa9t\xc3\xa9", "a", -1},   // bytes 128 and above come first
        {"\xc3\xa9", " !", -1},
        {"\xff", "\x80", 1},              // among themselves by signed value
    };
    for (const TextOrder& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.a << "\" vs \"" << c.b << '"');
        EXPECT_EQ(CompareText(c.a, c.b), c.expected);
        EXPECT_EQ(CompareText(c.b, c.a), -c.expected);
        EXPECT_EQ(CompareByKeys(c.a, c.b), c.expected) << "the sort keys order differently";
    }
}

} // namespace
