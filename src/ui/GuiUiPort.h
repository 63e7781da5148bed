#pragma once
// The engine's UiPort for the window: every call may come from a worker
// thread and is carried out on the GUI thread, queued, so no worker ever
// waits for the GUI. Row redraws are coalesced by the window's timer.
#include "core/UiPort.h"

#include <QPointer>

class MainWindow;

class GuiUiPort : public UiPort {
public:
    explicit GuiUiPort(MainWindow* window);

    void SetStatusText(int icon, const std::string& text) override;
    void AddServerRow(int game, int nIndex, int imageIndex) override;
    void RedrawServerRow(int nIndex) override;
    void ClearServerViews() override;
    void SetGameNodeText(int game, const std::string& text) override;
    void SetScanText(const std::string& text) override;
    void EnableToolbarButton(int command, bool enabled) override;
    void SetToolbarButtonImage(int command, int image) override;
    void SetProgressRange(int maximum) override;
    void StepProgress() override;
    void SetProgressPosition(int position) override;
    void SetServerListItemCount(int count) override;
    void FitServerListColumn(int column) override;
    void FillBuddyListView() override;
    void SetSortArrow(int column, bool ascending) override;
    void ClearSearchDropDown() override;
    void PlayerRowsChanged() override;
    void RuleRowsChanged() override;

private:
    template <typename Action>
    void OnGuiThread(Action action);

    QPointer<MainWindow> m_window;
};
