// How the simulator tells how late its delayed replies left.
#include "tools/sim/Replies.h"
#include "tools/sim/Simulator.h"
#include "tools/sim/TimerLateness.h"

#include <gtest/gtest.h>

#include "SimTestKit.h"

#include <sstream>
#include <string>
#include <thread>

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

namespace {

// Each game server's latest lateness, one line per server, for a benchmark
// to take off that server's ping.
TEST(SimTiming, LatenessTextListsEveryServerByAddressAndPort)
{
    sim::SimOptions o;
    o.servers = {0, 0, 3, 0, 0, 0, 0, 0, 0};
    o.delayMinMs = o.delayMaxMs = 5;
    sim::Simulator simulator(o);
    std::string error;
    ASSERT_TRUE(simulator.Bind(&error)) << error;
    std::thread loop([&] { simulator.Run(sim::EventLoop::Clock::now() + std::chrono::seconds(30)); });
    UdpClient client;
    for (const sim::SimServer& s : simulator.Servers())
        EXPECT_TRUE(client.Ask(s.port, sim::MakeRequest(s.game, 1)));
    simulator.Stop();
    loop.join();

    std::istringstream text(simulator.LatenessText());
    std::string line;
    size_t i = 0;
    for (; std::getline(text, line); ++i) {
        ASSERT_LT(i, simulator.Servers().size());
        const sim::SimServer& s = simulator.Servers()[i];
        const std::string prefix = s.address + "\t" + std::to_string(s.port) + "\t";
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        EXPECT_GE(std::stoll(line.substr(prefix.size())), 0);
    }
    EXPECT_EQ(i, simulator.Servers().size());
}

} // namespace
