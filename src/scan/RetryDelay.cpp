#include "scan/RetryDelay.h"

#include <algorithm>

namespace {

constexpr int64_t kNsPerMs = 1000000;
// Fewer round trips than this say too little about the slow ones.
constexpr uint32_t kTrusted = 32;
// After that the percentile is looked at again every this many answers.
constexpr uint32_t kRecomputeEvery = 16;
constexpr int kMargin = 2;

} // namespace

RetryDelay::RetryDelay(int64_t timeoutNs)
    : m_ceilingNs(std::max<int64_t>(timeoutNs / 2, 0)), m_delayNs(m_ceilingNs),
      m_perMs(static_cast<size_t>(m_ceilingNs / kNsPerMs) + 1, 0)
{
}

void RetryDelay::Note(int64_t roundTripNs)
{
    const int64_t ms = std::clamp<int64_t>(roundTripNs / kNsPerMs, 0, static_cast<int64_t>(m_perMs.size()) - 1);
    ++m_perMs[static_cast<size_t>(ms)];
    ++m_seen;
    if (m_seen >= kTrusted && m_seen % kRecomputeEvery == 0)
        Recompute();
}

void RetryDelay::Recompute()
{
    // The smallest round trip that 99% of the answers did not exceed.
    const uint32_t within = m_seen - m_seen / 100;
    uint32_t counted = 0;
    size_t ms = 0;
    for (; ms + 1 < m_perMs.size(); ++ms) {
        counted += m_perMs[ms];
        if (counted >= within)
            break;
    }
    const int64_t p99Ns = static_cast<int64_t>(ms + 1) * kNsPerMs;
    m_delayNs = std::clamp(kMargin * p99Ns, std::min(kFloorNs, m_ceilingNs), m_ceilingNs);
}
