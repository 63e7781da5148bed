/*
 * Counts timers in one-microsecond buckets, so a percentile comes from walking the buckets and no
 * single samples are stored.
 */
#include "tools/sim/TimerLateness.h"

#include <algorithm>
#include <cmath>

namespace sim {

void TimerLateness::Note(std::chrono::nanoseconds late)
{
    // Negative lateness becomes 0, or the index below would wrap.
    const int64_t us = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(late).count());
    // From 99999 us up all share the last bucket, so percentiles stop there while m_maxUs keeps
    // the real value.
    ++m_perUs[static_cast<size_t>(std::min<int64_t>(us, kBuckets - 1))];
    ++m_count;
    m_maxUs = std::max(m_maxUs, us);
}

int64_t TimerLateness::PercentileUs(double percent) const
{
    if (m_count == 0) {
        return 0;
    }
    // Rank rounded up: p99 of 10 timers gives 9.9, so the tenth, the slowest.
    const uint64_t within = static_cast<uint64_t>(std::ceil(percent / 100.0 * static_cast<double>(m_count)));
    uint64_t counted = 0;
    for (size_t us = 0; us < kBuckets; ++us) {
        counted += m_perUs[us];
        if (counted >= within) {
            return static_cast<int64_t>(us);
        }
    }
    return static_cast<int64_t>(kBuckets - 1);
}

std::string TimerLateness::Summary() const
{
    return std::to_string(m_count) + " timers, late p50 " + std::to_string(PercentileUs(50)) + " us, p99 " +
           std::to_string(PercentileUs(99)) + " us, max " + std::to_string(m_maxUs) + " us";
}

void TimerLateness::Reset()
{
    std::fill(m_perUs.begin(), m_perUs.end(), 0);
    m_count = 0;
    m_maxUs = 0;
}

} // namespace sim
