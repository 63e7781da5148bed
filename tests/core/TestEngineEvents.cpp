#include "core/EngineEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Holds the first status text until released, so a report stays in flight.
class BlockingReceiver : public EngineEvents {
public:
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
    int calls = 0;
};

} // namespace

TEST(EngineEvents, DetachingWaitsForACallInFlight)
{
    BlockingReceiver receiver;
    AttachEngineEvents(&receiver);
    std::thread worker([] { ReportEngineEvent([](EngineEvents& e) { e.StatusText(8, "x"); }); });
    receiver.inside.get_future().wait();

    std::atomic<bool> detached{false};
    std::thread detacher([&] {
        AttachEngineEvents(nullptr);
        detached = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(detached.load()) << "detach returned while a worker was inside the receiver";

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
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
}
