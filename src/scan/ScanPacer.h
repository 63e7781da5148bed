#pragma once
// How fast the in-flight scan may send: a token bucket at the current rate
// (requests per second) and the rule that lowers that rate when the line is
// seen to drop replies (many answers came only on a second try).
#include <cstdint>

class ScanPacer {
public:
    // `rate` requests per second, `ceiling` the most it may ever be set to
    // (the setting; the rate never drops below a tenth of it);
    // `settleNs` is how long answers still show the old rate after a change
    // (the time-out: second tries of what was lost before come that late).
    ScanPacer(int32_t rate, int32_t ceiling, int64_t settleNs, int64_t nowNs);

    int32_t Rate() const { return m_rate; }
    bool Lowered() const { return m_lowered; }

    // Whole requests that may go out now (the bucket holds at most 10 ms of
    // them, and never less than a second try).
    int Available(int64_t nowNs);
    // Of those, how many may be second tries: they have a bucket of their own
    // at half the rate, so they never take more than half the line.
    int RetriesAvailable(int64_t nowNs);
    // Takes `count` requests from the bucket, `retries` of them second tries.
    void Take(int count, int retries = 0);
    // Nanoseconds until one request (`retry`: one second try) may go out.
    int64_t WaitFor(bool retry) const;

    // Tells the pacer about one answered server and whether only a later try
    // brought its answer. Returns true when that lowered the rate.
    bool NoteAnswer(bool recovered, int64_t nowNs);
    // Tells the pacer about one datagram no request of ours explains (a
    // reply beyond the tries sent to its server, or from an address never
    // asked). Returns true when that lowered the rate.
    bool NoteStray(int64_t nowNs);

private:
    void Refill(int64_t nowNs);
    void Lower(int64_t nowNs);

    int32_t m_rate;
    double m_tokens = 1;
    double m_retryTokens = 1;
    int64_t m_lastNs;
    bool m_lowered = false;
    int64_t m_settleNs;
    int64_t m_judgeFromNs = 0;
    int32_t m_floor;
    // Answers since the rate was last set, and how many of them were recovered.
    int m_answered = 0;
    int m_recovered = 0;
    int m_strays = 0;
};

// The rate the next refresh of game `game` starts at: `setting`, or lower
// when a refresh of this session found the line dropping replies at it.
int32_t StartRateOf(int game, int32_t setting);
// Remembers how a refresh of `game` ended: lowered to `rate`, or not lowered
// (the next one may start closer to the setting again).
void RememberScanRate(int game, int32_t rate, bool lowered, int32_t setting);
