// How the simulator tells how late its delayed replies left.
#include "tools/sim/TimerLateness.h"

#include <gtest/gtest.h>

namespace {

TEST(SimTiming, LatenessPercentilesAndReset)
{
    using std::chrono::microseconds;
    sim::TimerLateness lateness;
    EXPECT_EQ(lateness.PercentileUs(99), 0) << "nothing seen";
    for (int i = 0; i < 98; ++i)
        lateness.Note(microseconds(40));
    lateness.Note(microseconds(6000));
    lateness.Note(microseconds(250000)); // beyond the histogram: counted in its last bucket
    lateness.Note(microseconds(-5));     // early counts as on time
    EXPECT_EQ(lateness.Count(), 101u);
    EXPECT_EQ(lateness.PercentileUs(50), 40);
    EXPECT_EQ(lateness.PercentileUs(99), 6000);
    EXPECT_EQ(lateness.PercentileUs(100), 99999);
    EXPECT_EQ(lateness.Summary(), "101 timers, late p50 40 us, p99 6000 us, max 250000 us");
    lateness.Reset();
    EXPECT_EQ(lateness.Count(), 0u);
    EXPECT_EQ(lateness.PercentileUs(50), 0);
}

} // namespace
