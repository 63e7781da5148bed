/*
 * Turns the update code's calls into engine events and keeps one flag for whether the window is
 * open. OpenDownloadWindow has to come first, because steps and new sinks are given out by that
 * flag. The sink's callbacks do not check it, so a sink obtained earlier still reports after
 * closing.
 */
#include "update/DownloadWindow.h"

#include "core/EngineEvents.h"

#include <atomic>
#include <string>

namespace {

// Written by the update threads; any thread may read it.
std::atomic<bool> g_open{false};

void SetRange(void*, int low, int high)
{
    ReportEngineEvent([&](EngineEvents& e) { e.DownloadWindowRange(low, high); });
}

void SetText(void*, const char* text)
{
    // A std::string must not be built from null, so null becomes empty text.
    const std::string copy(text ? text : "");
    ReportEngineEvent([&](EngineEvents& e) { e.DownloadWindowText(copy); });
}

void SetPosition(void*, int position)
{
    ReportEngineEvent([&](EngineEvents& e) { e.DownloadWindowPosition(position); });
}

const FWL_ProgressSink kSink{nullptr, SetRange, SetText, SetPosition};

} // namespace

void OpenDownloadWindow()
{
    g_open = true;
    ReportEngineEvent([](EngineEvents& e) { e.DownloadWindowOpened(); });
}

void CloseDownloadWindow()
{
    g_open = false;
    ReportEngineEvent([](EngineEvents& e) { e.DownloadWindowClosed(); });
}

bool DownloadWindowIsOpen()
{
    return g_open.load();
}

void StepDownloadWindow()
{
    if (g_open.load())
        ReportEngineEvent([](EngineEvents& e) { e.DownloadWindowStep(); });
}

const FWL_ProgressSink* DownloadWindowSink()
{
    return g_open.load() ? &kSink : nullptr;
}
