#include "core/EngineEvents.h"

#include <mutex>
#include <shared_mutex>

namespace {

// Shared by every report in progress, exclusive while the receiver changes.
std::shared_mutex g_receiverLock;
EngineEvents* g_receiver = nullptr;

} // namespace

void AttachEngineEvents(EngineEvents* receiver)
{
    std::unique_lock<std::shared_mutex> exclusive(g_receiverLock);
    g_receiver = receiver;
}

namespace engine_events_detail {

ReceiverUse::ReceiverUse()
{
    g_receiverLock.lock_shared();
    m_receiver = g_receiver;
}

ReceiverUse::~ReceiverUse()
{
    g_receiverLock.unlock_shared();
}

} // namespace engine_events_detail
