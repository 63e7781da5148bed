#include "scan/ScanPacer.h"

#include "core/GameTable.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr int32_t kMinRate = 10;
// A lowered rate is judged on this many answers: fewer say nothing.
constexpr int kJudgedAnswers = 64;
// More than one answer in 25 needing a second try means the line drops replies.
constexpr int kLossDivisor = 25;
constexpr double kLowerBy = 0.6;
// A refresh that lost nothing lets the next one start this much higher.
constexpr double kRaiseBy = 1.5;
// The dearest single take, a second try: a bucket that cannot hold it (below
// 200 requests per second) would keep the waiting second tries for ever.
constexpr double kLargestTake = 2.0;

// Per game, for this session; 0 = the setting.
std::atomic<int32_t> g_startRate[MAX_GAMES];

} // namespace

ScanPacer::ScanPacer(int32_t rate, int32_t ceiling, int64_t settleNs, int64_t nowNs)
    : m_rate(std::clamp(rate, kMinRate, std::max(ceiling, kMinRate))),
      m_lastNs(nowNs), m_settleNs(settleNs)
{
}

void ScanPacer::Refill(int64_t nowNs)
{
    if (nowNs <= m_lastNs)
        return;
    const double burst = std::max(kLargestTake, m_rate / 100.0);
    m_tokens = std::min(burst, m_tokens + static_cast<double>(nowNs - m_lastNs) * m_rate / 1e9);
    m_lastNs = nowNs;
}

int ScanPacer::Available(int64_t nowNs)
{
    Refill(nowNs);
    return m_tokens >= 1 ? static_cast<int>(m_tokens) : 0;
}

int64_t ScanPacer::WaitFor(int tokens) const
{
    const double missing = tokens - m_tokens;
    if (missing <= 0)
        return 0;
    return static_cast<int64_t>(missing * 1e9 / m_rate) + 1;
}

bool ScanPacer::NoteAnswer(bool recovered, int64_t nowNs)
{
    if (nowNs < m_judgeFromNs)
        return false;
    ++m_answered;
    m_recovered += recovered ? 1 : 0;
    if (m_answered < kJudgedAnswers || m_recovered * kLossDivisor <= m_answered)
        return false;
    m_rate = std::max(kMinRate, static_cast<int32_t>(m_rate * kLowerBy));
    m_lowered = true;
    m_judgeFromNs = nowNs + m_settleNs;
    m_answered = 0;
    m_recovered = 0;
    return true;
}

int32_t StartRateOf(int game, int32_t setting)
{
    if (game < 0 || game >= MAX_GAMES)
        return setting;
    const int32_t remembered = g_startRate[game].load();
    return remembered > 0 ? std::min(remembered, setting) : setting;
}

void RememberScanRate(int game, int32_t rate, bool lowered, int32_t setting)
{
    if (game < 0 || game >= MAX_GAMES)
        return;
    if (lowered) {
        g_startRate[game] = rate;
        return;
    }
    const int32_t remembered = g_startRate[game].load();
    if (remembered <= 0)
        return;
    const int32_t raised = static_cast<int32_t>(remembered * kRaiseBy);
    g_startRate[game] = raised >= setting ? 0 : raised;
}
