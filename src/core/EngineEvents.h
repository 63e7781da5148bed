#pragma once
// The engine's one report path to whoever shows it: the window, the headless
// tool or a test. Events speak of games, servers and lists, never of widgets.
//
// Calls come from any engine thread (refresh, scan workers, list rebuild,
// stop, shutdown) and from the GUI thread. An implementation returns quickly
// and never waits for a thread that may be waiting for the engine.
#include <cstdint>
#include <string>

enum class RefreshOutcome {
    Done,      // servers were listed and scanned
    Failed,    // no server list could be had
    Cancelled, // stopped by the user or the shutdown
};

class EngineEvents {
public:
    virtual ~EngineEvents() = default;

    // A refresh of `game` began (also a second request while one runs): its
    // server list, players and rules are empty until they are filled again.
    virtual void RefreshStarted(int /*game*/) {}
    // The refresh's scan is over, or a server was added by hand; `servers`
    // records are known for the game.
    virtual void ServerCountChanged(int /*game*/, int /*servers*/) {}
    // The refresh ended; a new one may start.
    virtual void RefreshEnded(int /*game*/, RefreshOutcome /*outcome*/) {}
    // A stop of the running refresh began, and ended.
    virtual void StopStarted() {}
    virtual void StopEnded() {}

    // Record nIndex was appended to `game`'s visible list (a master or the
    // user added the server).
    virtual void ServerAdded(int /*game*/, int32_t /*nIndex*/) {}
    // A query finished with record nIndex of `game`: its fields changed.
    virtual void ServerChanged(int /*game*/, int32_t /*nIndex*/) {}
    // `game`'s visible list was emptied or replaced (rebuilt, sorted,
    // searched); it now has `rows` rows.
    virtual void VisibleListChanged(int /*game*/, int /*rows*/) {}
    // The list is sorted by `column` (a sort column number), ascending or not.
    virtual void SortChanged(int /*column*/, bool /*ascending*/) {}

    // The scan has queried `done` of its `total` servers.
    virtual void ScanProgress(int /*done*/, int /*total*/) {}
    // The scan's own line: the server being queried.
    virtual void ScanText(const std::string& /*text*/) {}
    // The status line and its icon (6 problem, 8 information).
    virtual void StatusText(int /*icon*/, const std::string& /*text*/) {}

    // The selected server's players and rules were read again (PlayerRows(),
    // RuleRows()).
    virtual void ServerDetailsChanged() {}

    // The update check found a newer version: offer it (the new-version button).
    virtual void NewVersionAvailable() {}
    // The download progress window: opened (its bar at the first of 50
    // steps), its bar's range, one step, its position and its text, closed.
    virtual void DownloadWindowOpened() {}
    virtual void DownloadWindowRange(int /*low*/, int /*high*/) {}
    virtual void DownloadWindowStep() {}
    virtual void DownloadWindowPosition(int /*position*/) {}
    virtual void DownloadWindowText(const std::string& /*text*/) {}
    virtual void DownloadWindowClosed() {}
    // Show this address in the user's web browser.
    virtual void WebPageRequested(const std::string& /*address*/) {}
    // Close the program as if its window was closed (a new version's
    // installer has been started).
    virtual void CloseRequested() {}
    // Buddy `id` was found on a server (its list row shows where); `nickname`
    // is its name without colour codes, for the notice. Reported once per
    // buddy and server in a refresh.
    virtual void BuddySeen(int /*id*/, const std::string& /*nickname*/) {}
};

// Attaches the receiver of every event (null detaches). Detaching returns once
// no thread is inside a call to the old receiver, so its owner may then
// destroy it. Attach from one thread (the GUI thread, or a tool's main
// thread), never from inside an event.
void AttachEngineEvents(EngineEvents* receiver);

// Calls `report(receiver)` when one is attached; the receiver stays attached
// for the duration of the call.
template <typename Report>
void ReportEngineEvent(Report&& report);

// ---- implementation
namespace engine_events_detail {
class ReceiverUse {
public:
    ReceiverUse();
    ~ReceiverUse();
    ReceiverUse(const ReceiverUse&) = delete;
    ReceiverUse& operator=(const ReceiverUse&) = delete;
    EngineEvents* Receiver() const { return m_receiver; }

private:
    EngineEvents* m_receiver;
    int m_slot;
};
} // namespace engine_events_detail

template <typename Report>
void ReportEngineEvent(Report&& report)
{
    engine_events_detail::ReceiverUse use;
    if (EngineEvents* receiver = use.Receiver())
        report(*receiver);
}
