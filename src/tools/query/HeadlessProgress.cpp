#include "tools/query/HeadlessProgress.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Often enough to look live, rarely enough not to slow 256 workers down.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

} // namespace

HeadlessProgress::HeadlessProgress() : m_terminal(::isatty(STDERR_FILENO) == 1)
{
    AttachUiPort(this);
}

HeadlessProgress::~HeadlessProgress()
{
    AttachUiPort(nullptr);
    Finish();
}

void HeadlessProgress::SetStatusText(int, const std::string& text)
{
    if (!m_terminal)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fprintf(stderr, "%s%s\n", m_lineOpen ? "\n" : "", text.c_str());
    m_lineOpen = false;
}

void HeadlessProgress::SetProgressRange(int maximum)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maximum = maximum;
    m_done = 0;
    m_scanStarted = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point HeadlessProgress::ScanStarted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scanStarted;
}

void HeadlessProgress::StepProgress()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_done;
    DrawLine(m_done == m_maximum);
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
