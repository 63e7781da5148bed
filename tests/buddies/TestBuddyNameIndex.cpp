/*
 * Checks which buddy a BuddyNameIndex reports for a player name, or -1 when none matches. A table
 * of cases pairs a list of patterns with one name; an index is built for each list and asked once.
 * Patterns differ by two flags: a loose one matches any part of the name, an exact one the whole
 * name without colour codes, and one with exact colour the whole raw name. Case is ignored for
 * ASCII letters in all three.
 */
#include "buddies/BuddyNameIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MatchCase {
    const char* what;
    std::vector<BUDDY_PATTERN> buddies; // ids are the positions
    std::string player;
    int expected;
};

// The two flags are exact match and exact match with colour, in that order. The id of 0 is a
// placeholder that the test replaces with the position.
BUDDY_PATTERN Loose(const std::string& name) { return {name, false, false, 0}; }
BUDDY_PATTERN Exact(const std::string& name) { return {name, true, false, 0}; }
BUDDY_PATTERN ExactColor(const std::string& name) { return {name, false, true, 0}; }

// When several buddies match, the first in the list wins, not the longest or the one found
// earliest in the name: for "zabcxyz" the list "xyz", "ab" gives 0, although "ab" occurs sooner.
std::vector<MatchCase> Cases()
{
    // Longer than the 99 characters of a player name that are compared, so a "tail" added after it
    // is never seen.
    const std::string longName(150, 'x');
    return {
        {"colour codes on the buddy", {Loose("^1Bob")}, "Bob", 0},
        {"clan tag and colour on the player", {Loose("^1Bob")}, "[XX]bob^7", 0},
        {"prefix", {Loose("bo")}, "Bobby", 0},
        {"suffix", {Loose("bo")}, "Jimbo", 0},
        {"no part of the name", {Loose("bob")}, "Bo b", -1},
        {"raw equality ignoring case", {Loose("^1Bob")}, "^1BOB", 0},
        {"empty nickname matches anyone", {Loose("")}, "Anyone", 0},
        {"colour codes only match anyone", {Loose("^1^2")}, "Anyone", 0},
        {"empty nickname matches an empty name", {Loose("")}, "", 0},
        {"one character", {Loose("Z")}, "^3zed", 0},
        {"earlier buddy wins over a longer later one", {Loose("xyz"), Loose("ab"), Loose("abc")}, "abc", 1},
        {"earlier buddy wins at a later place", {Loose("xyz"), Loose("ab")}, "zabcxyz", 0},
        {"earlier one-character buddy wins", {Loose("q"), Loose("ab")}, "abq", 0},
        {"later buddy when the earlier does not pass", {Loose("nope"), Loose("ob")}, "Bob", 1},
        {"empty nickname later in the list", {Loose("zz"), Loose("")}, "Bob", 1},
        {"buddy longer than the name", {Loose("Bobby")}, "Bob", -1},
        {"bytes above 127 compare as they are", {Loose("J\xf6rg")}, "[x]J\xf6RG", 0},
        {"bytes above 127 are not case-folded", {Loose("\xe4x")}, "\xc4x", -1},
        {"player name cut at 99 characters", {Loose("tail")}, longName + "tail", -1},
        {"199-character nickname within the cut", {Loose(std::string(199, 'y'))}, std::string(99, 'y'), 0},
        {"exact: whole name without colour codes", {Exact("Bob")}, "^1bob", 0},
        {"exact: a part is not enough", {Exact("Bob")}, "Bobby", -1},
        {"exact: colour codes in the buddy ignored", {Exact("^2Bob")}, "BOB", 0},
        {"exact with colour: raw names equal", {ExactColor("^1Bob")}, "^1bOB", 0},
        {"exact with colour: other colour", {ExactColor("^1Bob")}, "^2Bob", -1},
        {"exact with colour: codes missing", {ExactColor("^1Bob")}, "Bob", -1},
        {"exact with colour outranks exact", {{"^1Bob", true, true, 0}}, "Bob", -1},
        {"exact buddy later than a loose one", {Loose("o"), Exact("Bob")}, "Bob", 0},
        {"loose buddy later than an exact one", {Exact("Bob"), Loose("o")}, "Bob", 0},
    };
}

} // namespace

TEST(BuddyNameIndex, MatchesAsTheRulesSay)
{
    for (const MatchCase& c : Cases()) {
        std::vector<BUDDY_PATTERN> buddies = c.buddies;
        for (size_t i = 0; i < buddies.size(); ++i)
            buddies[i].id = static_cast<int>(i);
        // Built only after the ids are set, since Match returns the ids the index was given.
        const BuddyNameIndex index(buddies);
        EXPECT_EQ(index.Match(c.player.c_str()), c.expected) << c.what;
    }
}

TEST(BuddyNameIndex, ReportsTheBuddysIdAndToleratesANullName)
{
    // The ids 40 and 7 differ from the positions and run downwards, so a result that is a position
    // or the smallest id is noticed.
    const BuddyNameIndex index({{"alpha", false, false, 40}, {"", false, false, 7}});
    EXPECT_EQ(index.Match("ALPHA"), 40);
    EXPECT_EQ(index.Match("beta"), 7);
    // A null name behaves like an empty one, which the empty nickname matches.
    EXPECT_EQ(index.Match(nullptr), 7);
    EXPECT_TRUE(BuddyNameIndex({}).Empty());
    EXPECT_EQ(BuddyNameIndex({}).Match("alpha"), -1);
}
