/*
 * Checks that an Event, once set, releases all waiting threads and answers later waits at once,
 * until Reset clears it.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(ManualResetEvent, StaysSetAndReleasesEveryWaiterUntilReset)
{
    Event event(false);
    EXPECT_FALSE(event.WaitFor(10ms));

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            event.Wait();
            ++released;
        });
    // Some threads may reach Wait only after this call; they must pass too, because the event
    // stays set.
    event.Set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 4);
    EXPECT_TRUE(event.WaitFor(0ms)); // still set

    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(10ms));
    EXPECT_TRUE(Event(true).IsSet());
}
