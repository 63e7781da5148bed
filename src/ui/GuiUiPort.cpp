/*
 * Passes the engine's calls to the main window by two routes. Most are packed with their arguments
 * into an action that OnGuiThread() queues for the window. The frequent ones, for rows, scan text
 * and progress steps, call the window directly on the caller's thread, and the window gathers
 * them. Both routes do nothing once the window is gone, which the QPointer tells them.
 */
#include "ui/GuiUiPort.h"

#include "ui/MainWindow.h"

#include <QMetaObject>

GuiUiPort::GuiUiPort(MainWindow* window) : m_window(window) {}

// Queued even when the caller is on the GUI thread, so the action runs after the caller has
// returned to the event loop. Actions must therefore capture by value; a reference to a caller's
// local would dangle.
template <typename Action>
void GuiUiPort::OnGuiThread(Action action)
{
    MainWindow* window = m_window.data();
    if (!window)
        return;
    // The window is also the context object: if it is destroyed first, Qt drops the pending call,
    // so the raw pointer is not used after that.
    QMetaObject::invokeMethod(
        window,
        [window, action] { action(*window); }, Qt::QueuedConnection);
}

void GuiUiPort::SetStatusText(int icon, const std::string& text)
{
    // The lambda keeps its own copy of the text, which is converted to a QString later, on the GUI
    // thread.
    OnGuiThread([icon, text](MainWindow& w) { w.ShowStatus(icon, QString::fromStdString(text)); });
}

void GuiUiPort::AddServerRow(int, int, int)
{
    // The row is already in the visible list; the view only needs its new length.
    if (MainWindow* window = m_window.data())
        window->MarkRowAdded();
}

void GuiUiPort::RedrawServerRow(int nIndex)
{
    // Runs on the calling thread, so MarkRowChanged() may only note the row, not touch widgets.
    if (MainWindow* window = m_window.data())
        window->MarkRowChanged(nIndex); // coalesced: many workers report at once
}

void GuiUiPort::ClearServerViews()
{
    OnGuiThread([](MainWindow& w) { w.ClearServerViews(); });
}

void GuiUiPort::SetGameNodeText(int game, const std::string& text)
{
    OnGuiThread([game, text](MainWindow& w) { w.SetGameNodeText(game, QString::fromStdString(text)); });
}

void GuiUiPort::SetScanText(const std::string& text)
{
    // Every worker reports every server; the window shows the latest every 50 ms.
    if (MainWindow* window = m_window.data())
        window->SetPendingScanText(QString::fromStdString(text));
}

void GuiUiPort::EnableToolbarButton(int command, bool enabled)
{
    OnGuiThread([command, enabled](MainWindow& w) { w.EnableCommand(command, enabled); });
}

void GuiUiPort::SetToolbarButtonImage(int command, int image)
{
    OnGuiThread([command, image](MainWindow& w) { w.SetCommandImage(command, image); });
}

void GuiUiPort::SetProgressRange(int maximum)
{
    OnGuiThread([maximum](MainWindow& w) { w.SetProgressRange(maximum); });
}

void GuiUiPort::StepProgress()
{
    // Counted directly, so a long scan does not queue one event per step. Such a step is not
    // ordered against the queued SetProgressRange() and SetProgressPosition().
    if (MainWindow* window = m_window.data())
        window->CountProgressStep();
}

void GuiUiPort::SetProgressPosition(int position)
{
    OnGuiThread([position](MainWindow& w) { w.SetProgressPosition(position); });
}

void GuiUiPort::SetServerListItemCount(int count)
{
    OnGuiThread([count](MainWindow& w) { w.SetServerListRowCount(count); });
}

void GuiUiPort::FitServerListColumn(int column)
{
    OnGuiThread([column](MainWindow& w) { w.FitServerListColumn(column); });
}

void GuiUiPort::FillBuddyListView()
{
    OnGuiThread([](MainWindow& w) { w.FillBuddyListView(); });
}

void GuiUiPort::SetSortArrow(int column, bool ascending)
{
    OnGuiThread([column, ascending](MainWindow& w) { w.SetSortArrow(column, ascending); });
}

void GuiUiPort::ClearSearchDropDown()
{
    OnGuiThread([](MainWindow& w) { w.ClearSearchDropDown(); });
}

void GuiUiPort::PlayerRowsChanged()
{
    // Carries no rows: the window shows what it finds when the call runs, which may be newer than
    // at the time of the report.
    OnGuiThread([](MainWindow& w) { w.ShowPlayerRows(); });
}

void GuiUiPort::RuleRowsChanged()
{
    OnGuiThread([](MainWindow& w) { w.ShowRuleRows(); });
}
