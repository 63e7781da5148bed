/*
 * Hands each engine event on by one of two routes. Calls on m_batcher run at once on the thread
 * that reports the event, while window work goes through OnGuiThread and runs later from the GUI
 * thread's event loop. RefreshEnded and StatusText take both routes, batcher first, so the batcher
 * already knows by the time the window shows the change. Download events follow the queue too and
 * find their dialog through Updates() only when they run.
 */
#include "ui/WindowEngineSink.h"

#include "buddies/BuddyList.h"
#include "ui/EngineBatcher.h"
#include "ui/DownloadProgressDialog.h"
#include "ui/MainWindow.h"
#include "ui/UpdateWindowParts.h"

#include <QMetaObject>

WindowEngineSink::WindowEngineSink(MainWindow& window, EngineBatcher& batcher)
    : m_window(window), m_batcher(batcher)
{
}

// The action is copied into the queued call and runs after this method has returned, even when the
// caller is the GUI thread itself. Actions must therefore capture by value: a reference to a
// parameter such as `text` would dangle by then.
template <typename Action>
void WindowEngineSink::OnGuiThread(Action action)
{
    // The window detaches this sink before it goes, and Qt drops what is
    // still queued for a destroyed window.
    MainWindow* window = &m_window;
    QMetaObject::invokeMethod(
        window, [window, action] { action(*window); }, Qt::QueuedConnection);
}

// The buddy round starts directly on the reporting thread; only the busy display waits for the GUI
// thread.
void WindowEngineSink::RefreshStarted(int)
{
    StartBuddyNoticeRound(); // before the scan finds anyone
    OnGuiThread([](MainWindow& w) { w.ShowRefreshBusy(); });
}

void WindowEngineSink::ServerCountChanged(int game, int servers)
{
    OnGuiThread([game, servers](MainWindow& w) { w.ShowServerCount(game, servers); });
}

void WindowEngineSink::RefreshEnded(int, RefreshOutcome outcome)
{
    m_batcher.RefreshEnded();
    // Only RefreshOutcome::Done passes true; every other outcome passes false.
    OnGuiThread([outcome](MainWindow& w) { w.ShowRefreshIdle(outcome == RefreshOutcome::Done); });
}

void WindowEngineSink::StopStarted()
{
    OnGuiThread([](MainWindow& w) { w.EnableRefreshCommands(false); });
}

void WindowEngineSink::StopEnded()
{
    OnGuiThread([](MainWindow& w) { w.EnableRefreshCommands(true); });
}

void WindowEngineSink::ServerAdded(int, int32_t)
{
    m_batcher.RowsAppended();
}

void WindowEngineSink::ServerChanged(int game, int32_t nIndex)
{
    m_batcher.ServerChanged(game, nIndex);
}

void WindowEngineSink::VisibleListChanged(int, int)
{
    // Neither the game nor the row count is handed on, only that the list was replaced.
    m_batcher.ListReplaced();
}

void WindowEngineSink::SortChanged(int column, bool ascending)
{
    OnGuiThread([column, ascending](MainWindow& w) { w.SetSortArrow(column, ascending); });
}

void WindowEngineSink::ScanProgress(int done, int total)
{
    m_batcher.Progress(done, total);
}

void WindowEngineSink::ScanText(const std::string& text)
{
    m_batcher.ScanText(text);
}

void WindowEngineSink::StatusText(int icon, const std::string& text)
{
    m_batcher.StatusShown();
    // The lambda holds its own copy of the text; the conversion, which reads it as UTF-8, happens
    // on the GUI thread.
    OnGuiThread([icon, text](MainWindow& w) { w.ShowStatus(icon, QString::fromStdString(text)); });
}

void WindowEngineSink::ServerDetailsChanged()
{
    OnGuiThread([](MainWindow& w) { w.ShowServerDetails(); });
}

void WindowEngineSink::NewVersionAvailable()
{
    OnGuiThread([](MainWindow& w) { w.Updates()->OfferNewVersion(); });
}

void WindowEngineSink::DownloadWindowOpened()
{
    OnGuiThread([](MainWindow& w) { w.Updates()->OpenProgressWindow(); });
}

// The progress reports of a window that has closed meanwhile go nowhere.
template <typename Change>
static void OnProgressWindow(MainWindow& w, Change change)
{
    // Looked up when the action runs, not when the event was reported, so a step queued before the
    // window closed and run afterwards finds null and is dropped.
    if (DownloadProgressDialog* dialog = w.Updates()->ProgressWindow())
        change(*dialog);
}

void WindowEngineSink::DownloadWindowRange(int low, int high)
{
    OnGuiThread([low, high](MainWindow& w) {
        // The inner lambda may capture by reference because OnProgressWindow calls it before
        // returning; the outer one is queued and must copy.
        OnProgressWindow(w, [&](DownloadProgressDialog& d) { d.SetRange(low, high); });
    });
}

void WindowEngineSink::DownloadWindowStep()
{
    OnGuiThread([](MainWindow& w) { OnProgressWindow(w, [](DownloadProgressDialog& d) { d.Step(); }); });
}

void WindowEngineSink::DownloadWindowPosition(int position)
{
    OnGuiThread([position](MainWindow& w) {
        OnProgressWindow(w, [&](DownloadProgressDialog& d) { d.SetPosition(position); });
    });
}

void WindowEngineSink::DownloadWindowText(const std::string& text)
{
    OnGuiThread([text](MainWindow& w) {
        OnProgressWindow(w, [&](DownloadProgressDialog& d) { d.SetText(QString::fromStdString(text)); });
    });
}

void WindowEngineSink::DownloadWindowClosed()
{
    OnGuiThread([](MainWindow& w) { w.Updates()->CloseProgressWindow(); });
}

void WindowEngineSink::WebPageRequested(const std::string& address)
{
    OnGuiThread([address](MainWindow& w) { w.Updates()->OpenWebPage(address); });
}

void WindowEngineSink::CloseRequested()
{
    OnGuiThread([](MainWindow& w) { w.Updates()->CloseProgram(); });
}

void WindowEngineSink::BuddySeen(int, const std::string& nickname)
{
    m_batcher.BuddySeen(nickname);
}
