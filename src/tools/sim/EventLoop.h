#pragma once
// One thread serving many sockets: epoll for readiness, a timer queue for
// delayed work, and a wake-up descriptor so another thread can stop it.
// Each kind of endpoint (game server, and later masters and HTTP) plugs in
// through the Endpoint interface.
#include "tools/sim/TimerLateness.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace sim {

class EventLoop;

class Endpoint {
public:
    virtual ~Endpoint() = default;
    virtual int Fd() const = 0;
    // Called when Fd() is readable; the endpoint reads what it wants (level-triggered).
    virtual void OnReadable(EventLoop& loop) = 0;
};

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    bool Valid() const { return m_epoll >= 0 && m_wake >= 0; }

    // The endpoint must outlive its registration; one removed from inside a
    // callback must live on until that callback returns to the loop.
    bool Add(Endpoint& endpoint);
    void Remove(Endpoint& endpoint);

    // Runs `work` on the loop's thread once `delay` has passed.
    void After(std::chrono::nanoseconds delay, std::function<void()> work);
    size_t PendingTimers() const { return m_timers.size(); }
    // How late the timers ran since the last Reset of it.
    TimerLateness& Lateness() { return m_lateness; }

    // Serves until `deadline` or Stop(). Returns false when epoll failed.
    bool RunUntil(Clock::time_point deadline);

    // Ends RunUntil soon; callable from any thread or a signal handler.
    void Stop();

private:
    struct Timer {
        Clock::time_point due;
        uint64_t order; // keeps timers of the same instant in the order they were set
        std::function<void()> work;
        bool operator>(const Timer& other) const
        {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    void RunDueTimers();

    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_stop{false};
    uint64_t m_timerOrder = 0;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> m_timers;
    TimerLateness m_lateness;
};

} // namespace sim
