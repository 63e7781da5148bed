/*
 * Shows a refresh's status texts and scan count on standard error by registering itself as the
 * engine's event receiver for as long as it lives. Worker threads report concurrently, so one
 * mutex guards the counts, the scan's start time and m_lineOpen, which records whether the cursor
 * still sits behind an unfinished progress line. DrawLine takes no lock itself and relies on its
 * caller holding it.
 */
#include "tools/query/HeadlessProgress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Often enough to look live, rarely enough not to slow 256 workers down.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

} // namespace

HeadlessProgress::HeadlessProgress() : m_terminal(::isatty(STDERR_FILENO) == 1)
{
    AttachEngineEvents(this);
}

HeadlessProgress::~HeadlessProgress()
{
    // Detached first, so the closing newline comes after the engine was told to stop reporting
    // here.
    AttachEngineEvents(nullptr);
    Finish();
}

void HeadlessProgress::StatusText(int, const std::string& text)
{
    if (!m_terminal)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fprintf(stderr, "%s%s\n", m_lineOpen ? "\n" : "", text.c_str());
    m_lineOpen = false;
}

void HeadlessProgress::ScanProgress(int done, int total)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Zero marks a new scan; m_done restarts too, since std::max would otherwise keep the previous
    // scan's count.
    if (done == 0)
        m_scanStarted = std::chrono::steady_clock::now();
    m_maximum = total;
    // Reports from several workers may arrive out of order.
    m_done = done == 0 ? 0 : std::max(m_done, done);
    // The final count skips the redraw interval, or the line could stay at an earlier number.
    DrawLine(done > 0 && m_done == m_maximum);
}

std::chrono::steady_clock::time_point HeadlessProgress::ScanStarted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scanStarted;
}

void HeadlessProgress::Finish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_terminal && m_lineOpen)
        std::fputc('\n', stderr);
    m_lineOpen = false;
}

void HeadlessProgress::DrawLine(bool force)
{
    if (!m_terminal)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - m_lastDraw < kRedrawInterval)
        return;
    m_lastDraw = now;
    std::fprintf(stderr, "\rScanned %d of %d servers", m_done, m_maximum);
    std::fflush(stderr);
    m_lineOpen = true;
}
