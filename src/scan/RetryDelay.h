#pragma once
// How long the in-flight scan waits for an answer before it asks a server
// once more: a little over the slowest round trips this refresh has seen, so
// a lost request or reply is retried well inside the time-out instead of
// after it, while a server that merely answers slowly is not asked twice.
#include <cstdint>
#include <vector>

class RetryDelay {
public:
    // `timeoutNs` is the scan's time-out; the delay never exceeds half of it
    // (a second try needs time left for its own answer).
    explicit RetryDelay(int64_t timeoutNs);

    // One answer came `roundTripNs` after its request.
    void Note(int64_t roundTripNs);
    // The wait before the next try: twice the 99th percentile of the round
    // trips seen, at least kFloorNs, at most half the time-out; half the
    // time-out until enough were seen.
    int64_t Current() const { return m_delayNs; }

    static constexpr int64_t kFloorNs = 150 * 1000000LL;

private:
    void Recompute();

    int64_t m_ceilingNs;
    int64_t m_delayNs;
    std::vector<uint32_t> m_perMs; // round trips by whole millisecond, the last bucket holds all longer ones
    uint32_t m_seen = 0;
};
