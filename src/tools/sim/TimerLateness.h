#pragma once
// How late the event loop ran its timers (a delayed reply left after its
// due time): kept as a histogram of whole microseconds, so a benchmark can
// tell the simulator's lateness from the scanner's ping error.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class TimerLateness {
public:
    void Note(std::chrono::nanoseconds late);
    uint64_t Count() const { return m_count; }
    // The lateness that `percent` of the timers did not exceed (microseconds).
    int64_t PercentileUs(double percent) const;
    // "N timers, late p50 X us, p99 Y us, max Z us"
    std::string Summary() const;
    void Reset();

private:
    static constexpr size_t kBuckets = 100000; // 100 ms; later ones count in the last
    std::vector<uint32_t> m_perUs = std::vector<uint32_t>(kBuckets, 0);
    uint64_t m_count = 0;
    int64_t m_maxUs = 0;
};

} // namespace sim
