// What the options dialog makes of typed text: the time-out split, numbers
// with letters, the modifier list and the minimizer key.
#include "storage/OptionsFields.h"

#include <gtest/gtest.h>

TEST(OptionsFields, TimeOutInMillisecondsSplitsIntoSecondsAndTheRest)
{
    struct Case {
        const char* typed;
        int32_t seconds;
        int32_t milliseconds;
    };
    const Case cases[] = {
        {"1500", 1, 500},     {"500", 0, 500},  {"10000", 10, 0}, {"", 0, 0},
        {"12ab", 0, 12},      {"abc", 0, 0},    {"2000ms", 2, 0},
        {"1234567890", 123456, 789}, // only nine characters are read
    };
    for (const Case& c : cases) {
        APP_SETTINGS settings{};
        StoreSocketTimeout(c.typed, settings);
        EXPECT_EQ(settings.SocketTimeoutSeconds, c.seconds) << c.typed;
        EXPECT_EQ(settings.SocketTimeoutUseconds, c.milliseconds) << c.typed;
    }

    APP_SETTINGS stored{};
    StoreSocketTimeout("1500", stored);
    EXPECT_EQ(SocketTimeoutText(stored), "1500"); // shown again as typed
}

TEST(OptionsFields, ModifierListAndKey)
{
    EXPECT_EQ(ModKeyEntry(1), 0);
    EXPECT_EQ(ModKeyEntry(2), 1);
    EXPECT_EQ(ModKeyEntry(4), 2);
    EXPECT_EQ(ModKeyEntry(3), -1); // a combination the list cannot show
    EXPECT_EQ(ModKeyForEntry(2, 1), 4);
    EXPECT_EQ(ModKeyForEntry(-1, 3), 3); // nothing selected keeps the value

    EXPECT_EQ(MinimizeKeyFromText("z"), 'Z');
    EXPECT_EQ(MinimizeKeyFromText("Q"), 'Q');
    EXPECT_EQ(MinimizeKeyFromText("7"), '7');
    EXPECT_EQ(MinimizeKeyFromText(""), 0);
}
