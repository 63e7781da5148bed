#include "core/EngineEvents.h"

#include <condition_variable>
#include <mutex>

namespace {

// Reports in flight are counted per attachment (two slots, alternating), so
// a change of receiver waits only for the calls into the old one: while the
// scan's workers keep reporting to a new receiver, that wait still ends.
std::mutex g_lock;
std::condition_variable g_drained;
EngineEvents* g_receiver = nullptr;
int g_slot = 0;
int g_inFlight[2] = {0, 0};

} // namespace

void AttachEngineEvents(EngineEvents* receiver)
{
    std::unique_lock<std::mutex> lock(g_lock);
    const int old = g_slot;
    g_receiver = receiver;
    g_slot = 1 - g_slot;
    g_drained.wait(lock, [old] { return g_inFlight[old] == 0; });
}

namespace engine_events_detail {

ReceiverUse::ReceiverUse()
{
    std::lock_guard<std::mutex> lock(g_lock);
    m_receiver = g_receiver;
    m_slot = g_slot;
    if (m_receiver)
        ++g_inFlight[m_slot];
}

ReceiverUse::~ReceiverUse()
{
    if (!m_receiver)
        return;
    std::lock_guard<std::mutex> lock(g_lock);
    if (--g_inFlight[m_slot] == 0)
        g_drained.notify_all();
}

} // namespace engine_events_detail
