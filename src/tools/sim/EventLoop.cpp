#include "tools/sim/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>

#include <ctime>
#include <unistd.h>

namespace sim {

EventLoop::EventLoop()
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll >= 0 && m_wake >= 0) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = nullptr; // the wake-up descriptor is the only entry without an endpoint
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
    }
}

EventLoop::~EventLoop()
{
    if (m_wake >= 0) {
        close(m_wake);
    }
    if (m_epoll >= 0) {
        close(m_epoll);
    }
}

bool EventLoop::Add(Endpoint& endpoint)
{
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = &endpoint;
    return epoll_ctl(m_epoll, EPOLL_CTL_ADD, endpoint.Fd(), &ev) == 0;
}

void EventLoop::Remove(Endpoint& endpoint)
{
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, endpoint.Fd(), nullptr);
}

void EventLoop::After(std::chrono::nanoseconds delay, std::function<void()> work)
{
    m_timers.push(Timer{Clock::now() + delay, m_timerOrder++, std::move(work)});
}

void EventLoop::Stop()
{
    m_stop = true;
    uint64_t one = 1;
    ssize_t ignored = write(m_wake, &one, sizeof one);
    (void)ignored;
}

void EventLoop::RunDueTimers()
{
    Clock::time_point now = Clock::now();
    while (!m_timers.empty() && m_timers.top().due <= now) {
        m_lateness.Note(now - m_timers.top().due);
        // Moved out before popping: the work may set new timers.
        std::function<void()> work = std::move(const_cast<Timer&>(m_timers.top()).work);
        m_timers.pop();
        work();
        now = Clock::now();
    }
}

bool EventLoop::RunUntil(Clock::time_point deadline)
{
    constexpr int kBatch = 256;
    epoll_event events[kBatch];
    while (!m_stop) {
        RunDueTimers();
        Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return true;
        }
        Clock::time_point wakeAt = deadline;
        if (!m_timers.empty() && m_timers.top().due < wakeAt) {
            wakeAt = m_timers.top().due;
        }
        // To the nanosecond: a delayed reply leaves when it is due, not at
        // the next whole millisecond.
        const auto waitNs =
            std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt - now).count());
        const timespec wait{static_cast<time_t>(waitNs / 1000000000), static_cast<long>(waitNs % 1000000000)};
        int n = epoll_pwait2(m_epoll, events, kBatch, &wait, nullptr);
        if (n < 0 && errno == ENOSYS) {
            // Kernels before 5.11: whole milliseconds, rounded up so a timer is not spun on.
            n = epoll_wait(m_epoll, events, kBatch, static_cast<int>((waitNs + 999999) / 1000000));
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        for (int i = 0; i < n; ++i) {
            auto* endpoint = static_cast<Endpoint*>(events[i].data.ptr);
            if (endpoint == nullptr) {
                uint64_t count = 0;
                ssize_t ignored = read(m_wake, &count, sizeof count);
                (void)ignored;
                continue;
            }
            endpoint->OnReadable(*this);
            // Replies falling due while many requests are read leave on time.
            RunDueTimers();
        }
    }
    return true;
}

} // namespace sim
