/*
 * Checks how reports from worker threads interact with attaching, replacing and detaching the one
 * receiver. AttachEngineEvents must not return while a call is still running inside the old
 * receiver, since the caller may destroy that receiver next, yet calls to the new receiver must
 * not delay it. Promises hold a call in flight at a known point, and atomic flags show from
 * outside whether the attaching thread has returned.
 */
#include "core/EngineEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Holds the first status text until released, so a report stays in flight.
class BlockingReceiver : public EngineEvents {
public:
    // Can run only once per receiver, because setting the same promise twice throws. The count
    // rises after the release, so 1 means that the call ran to its end.
    void StatusText(int, const std::string&) override
    {
        inside.set_value();
        release.get_future().wait();
        ++calls;
    }

    std::promise<void> inside;
    std::promise<void> release;
    std::atomic<int> calls{0};
};

class CountingReceiver : public EngineEvents {
public:
    void ServerChanged(int, int32_t) override { ++calls; }
    // Atomic because several workers report at the same time in the replacement test.
    std::atomic<int> calls{0};
};

} // namespace

TEST(EngineEvents, DetachingWaitsForACallInFlight)
{
    BlockingReceiver receiver;
    AttachEngineEvents(&receiver);
    std::thread worker([] { ReportEngineEvent([](EngineEvents& e) { e.StatusText(8, "x"); }); });
    // Without this wait the detach could come before the report, and nothing would be in flight.
    receiver.inside.get_future().wait();

    std::atomic<bool> detached{false};
    std::thread detacher([&] {
        AttachEngineEvents(nullptr);
        detached = true;
    });
    // Gives the detaching thread time to return too early; it cannot finish properly before the
    // release below.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(detached.load()) << "detach returned while a worker was inside the receiver";

    // Must come before the joins: the worker waits for this promise and the detacher waits for the
    // worker.
    receiver.release.set_value();
    worker.join();
    detacher.join();
    EXPECT_TRUE(detached.load());
    EXPECT_EQ(receiver.calls.load(), 1);

    // Nothing reaches the old receiver once detached.
    ReportEngineEvent([](EngineEvents& e) { e.StatusText(8, "late"); });
    EXPECT_EQ(receiver.calls.load(), 1);
}

TEST(EngineEvents, ReportsGoToTheAttachedReceiverOnly)
{
    CountingReceiver first, second;
    ReportEngineEvent([](EngineEvents& e) { e.ServerChanged(0, 1); }); // none attached: dropped
    AttachEngineEvents(&first);
    ReportEngineEvent([](EngineEvents& e) { e.ServerChanged(0, 1); });
    AttachEngineEvents(&second);
    ReportEngineEvent([](EngineEvents& e) { e.ServerChanged(0, 2); });
    AttachEngineEvents(nullptr);
    // Of three reports the first had no receiver and the third went to the second one.
    EXPECT_EQ(first.calls.load(), 1);
    EXPECT_EQ(second.calls.load(), 1);
}

TEST(EngineEvents, ReplacingWaitsOnlyForTheOldReceiversCalls)
{
    BlockingReceiver first;
    CountingReceiver second;
    AttachEngineEvents(&first);
    std::thread held([] { ReportEngineEvent([](EngineEvents& e) { e.StatusText(8, "x"); }); });
    first.inside.get_future().wait();

    std::atomic<bool> replaced{false};
    std::thread replacer([&] {
        AttachEngineEvents(&second);
        replaced = true;
    });
    // Workers keep reporting to the new receiver all along: that must not
    // hold the replacement up once the old receiver's call has returned.
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&stop] {
            while (!stop.load())
                ReportEngineEvent([](EngineEvents& e) { e.ServerChanged(0, 0); });
        });
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(replaced.load());
    first.release.set_value();
    held.join();
    // Polling with a limit lets a stuck replacement be reported as a failure while the workers are
    // still running.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!replaced.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(replaced.load()) << "the replacement waited on the new receiver's calls";
    // The workers stop before the replacer is joined, so that even a replacement held up by their
    // calls can finish.
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    replacer.join();
    // The receivers are locals, so the global pointer has to be cleared before they go out of
    // scope.
    AttachEngineEvents(nullptr);
    EXPECT_EQ(first.calls.load(), 1);
}
