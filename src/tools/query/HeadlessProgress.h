#pragma once
// What a headless refresh shows while it runs: the status lines and a
// progress line on standard error, only when that is a terminal (scripts
// and benchmarks get clean output).
#include "core/EngineEvents.h"

#include <atomic>
#include <chrono>
#include <mutex>

class HeadlessProgress : public EngineEvents {
public:
    HeadlessProgress();
    ~HeadlessProgress() override;
    HeadlessProgress(const HeadlessProgress&) = delete;
    HeadlessProgress& operator=(const HeadlessProgress&) = delete;

    void StatusText(int icon, const std::string& text) override;
    void ScanProgress(int done, int total) override;

    // Ends the progress line so the next output starts on a line of its own.
    void Finish();

    // When the scan set up its progress bar, i.e. when the master phase ended
    // and the scan began; the epoch when no scan started.
    std::chrono::steady_clock::time_point ScanStarted();

private:
    void DrawLine(bool force);

    const bool m_terminal;
    std::mutex m_mutex;
    int m_maximum = 0;
    int m_done = 0;
    bool m_lineOpen = false;
    std::chrono::steady_clock::time_point m_lastDraw{};
    std::chrono::steady_clock::time_point m_scanStarted{};
};
