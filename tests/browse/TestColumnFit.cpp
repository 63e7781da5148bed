// Sharing a list's width: the others give way down to their least so the
// stretching column keeps what it wants, which never falls below its least.
#include "browse/ColumnFit.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ColumnFitTest, OthersGiveWayByTheirShareDownToTheirLeast)
{
    // Column 1 stretches: least 50, wanted 100. The others can spare 40 and 20.
    const std::vector<ColumnSpan> columns = {{60, 100}, {50, 100}, {30, 50}};
    struct Case {
        int width;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {400, {100, 250, 50}}, // room for all: the stretching column takes the rest
        {250, {100, 100, 50}}, // exactly the wanted widths
        {220, {80, 100, 40}},  // 30 short: each gives half of what it can spare
        {190, {60, 100, 30}},  // the others at their least
        {150, {60, 60, 30}},   // the stretching column takes what is left
        {100, {60, 50, 30}},   // but never less than its least
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitColumns(columns, 1, c.width), c.widths) << c.width;
}
