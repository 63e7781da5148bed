#pragma once
// The window's receiver of engine events. Frequent events (rows, progress,
// the scan line) gather in the batcher, which the window empties on a timer;
// the rest are carried out on the GUI thread, queued, so no engine thread
// ever waits for the GUI.
#include "core/EngineEvents.h"

class EngineBatcher;
class MainWindow;

class WindowEngineSink : public EngineEvents {
public:
    WindowEngineSink(MainWindow& window, EngineBatcher& batcher);

    void RefreshStarted(int game) override;
    void ServerCountChanged(int game, int servers) override;
    void RefreshEnded(int game, RefreshOutcome outcome) override;
    void StopStarted() override;
    void StopEnded() override;
    void ServerAdded(int game, int32_t nIndex) override;
    void ServerChanged(int game, int32_t nIndex) override;
    void VisibleListChanged(int game, int rows) override;
    void SortChanged(int column, bool ascending) override;
    void ScanProgress(int done, int total) override;
    void ScanText(const std::string& text) override;
    void StatusText(int icon, const std::string& text) override;
    void ServerDetailsChanged() override;
    void NewVersionAvailable() override;
    void DownloadWindowOpened() override;
    void DownloadWindowRange(int low, int high) override;
    void DownloadWindowStep() override;
    void DownloadWindowPosition(int position) override;
    void DownloadWindowText(const std::string& text) override;
    void DownloadWindowClosed() override;
    void WebPageRequested(const std::string& address) override;
    void CloseRequested() override;
    void BuddySeen(int id, const std::string& nickname) override;

private:
    template <typename Action>
    void OnGuiThread(Action action);

    MainWindow& m_window;
    EngineBatcher& m_batcher;
};
