#include "scan/ScanPacer.h"

#include "core/GameTable.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr int32_t kMinRate = 10;
// However much is lost, the rate stays at or above the setting divided by
// this: a refresh takes at most about this many times its usual time.
constexpr int32_t kFloorDivisor = 10;
// A lowered rate is judged on this many answers: fewer say nothing.
constexpr int kJudgedAnswers = 64;
// More than one answer in 25 needing a second try means the line drops replies.
constexpr int kLossDivisor = 25;
constexpr double kLowerBy = 0.6;
// Stray datagrams this many times the answers, and at least kFloodStrays of
// them, mean our receive buffer is overrun: the replies of others are lost
// behind them. Such floods answer our requests, so sending slower thins them.
constexpr int kFloodRatio = 4;
constexpr int kFloodStrays = 1000;
// A refresh that lost nothing lets the next one start this much higher.
constexpr double kRaiseBy = 1.5;

// Per game, for this session; 0 = the setting.
std::atomic<int32_t> g_startRate[MAX_GAMES];

} // namespace

ScanPacer::ScanPacer(int32_t rate, int32_t ceiling, int64_t settleNs, int64_t nowNs)
    : m_rate(0), m_lastNs(nowNs), m_settleNs(settleNs),
      m_floor(std::max(kMinRate, ceiling / kFloorDivisor))
{
    m_rate = std::clamp(rate, m_floor, std::max(ceiling, m_floor));
}

void ScanPacer::Refill(int64_t nowNs)
{
    if (nowNs <= m_lastNs)
        return;
    const double burst = std::max(1.0, m_rate / 100.0);
    const double gained = static_cast<double>(nowNs - m_lastNs) * m_rate / 1e9;
    m_tokens = std::min(burst, m_tokens + gained);
    m_retryTokens = std::min(std::max(1.0, burst / 2), m_retryTokens + gained / 2);
    m_lastNs = nowNs;
}

int ScanPacer::Available(int64_t nowNs)
{
    Refill(nowNs);
    return m_tokens >= 1 ? static_cast<int>(m_tokens) : 0;
}

int ScanPacer::RetriesAvailable(int64_t nowNs)
{
    Refill(nowNs);
    const double both = std::min(m_tokens, m_retryTokens);
    return both >= 1 ? static_cast<int>(both) : 0;
}

void ScanPacer::Take(int count, int retries)
{
    m_tokens -= count;
    m_retryTokens -= retries;
}

int64_t ScanPacer::WaitFor(bool retry) const
{
    double missing = 1 - m_tokens;
    if (retry)
        missing = std::max(missing, 2 * (1 - m_retryTokens)); // that bucket fills at half the rate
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
    Lower(nowNs);
    return true;
}

bool ScanPacer::NoteStray(int64_t nowNs)
{
    if (nowNs < m_judgeFromNs)
        return false;
    ++m_strays;
    if (m_strays < kFloodStrays || m_strays < kFloodRatio * m_answered || m_rate == m_floor)
        return false;
    Lower(nowNs);
    return true;
}

void ScanPacer::Lower(int64_t nowNs)
{
    m_rate = std::max(m_floor, static_cast<int32_t>(m_rate * kLowerBy));
    m_lowered = true;
    m_judgeFromNs = nowNs + m_settleNs;
    m_answered = 0;
    m_recovered = 0;
    m_strays = 0;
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
