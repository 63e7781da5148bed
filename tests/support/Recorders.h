/*
 * Each engine callback takes one mutex and then bumps a counter, appends to a vector or overwrites
 * a latest value, so a test can compare plain fields afterwards. The message-box half logs each
 * box and answers it from a queue. Both destructors attach null without asking who is attached and
 * without restoring a former object, so lifetimes of the same kind should not overlap.
 */
#pragma once
// Stand-ins for the GUI: a receiver that records every engine event and a
// message-box presenter that gives scripted answers. Both attach themselves
// for their lifetime.
#include "core/MessageBox.h"
#include "core/EngineEvents.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class RecordingEngineEvents : public EngineEvents {
public:
    struct Server {
        int game;
        int32_t nIndex;
        // Memberwise equality lets a test compare a whole vector of these with an expected list.
        friend bool operator==(const Server&, const Server&) = default;
    };
    struct SortArrow {
        int column;
        bool ascending;
        friend bool operator==(const SortArrow&, const SortArrow&) = default;
    };

    // The constructor body runs after the members are initialised, so an event that arrives at
    // once finds the mutex and vectors ready.
    RecordingEngineEvents() { AttachEngineEvents(this); }
    // Detaches in the destructor body, while the members still exist.
    ~RecordingEngineEvents() override { AttachEngineEvents(nullptr); }

    // The argument is dropped, so starts of different games add to one count.
    void RefreshStarted(int) override { Locked([&] { ++refreshStarts; }); }
    void ServerCountChanged(int game, int servers) override
    {
        Locked([&] { serverCounts.push_back({game, servers}); });
    }
    void RefreshEnded(int game, RefreshOutcome outcome) override
    {
        Locked([&] { refreshEnds.push_back({game, outcome}); });
    }
    void StopStarted() override { Locked([&] { ++stopStarts; }); }
    void StopEnded() override { Locked([&] { ++stopEnds; }); }
    void ServerAdded(int game, int32_t nIndex) override
    {
        Locked([&] { added.push_back({game, nIndex}); });
    }
    void ServerChanged(int game, int32_t nIndex) override
    {
        Locked([&] { changed.push_back({game, nIndex}); });
    }
    // Overwrites, so only the latest row count survives.
    void VisibleListChanged(int, int rows) override { Locked([&] { itemCount = rows; }); }
    void SortChanged(int column, bool ascending) override
    {
        Locked([&] { sortArrows.push_back({column, ascending}); });
    }
    void ScanProgress(int done, int total) override
    {
        Locked([&] {
            progressMaximum = total;
            // A late, smaller report does not move the position back: 5 and then 3 stays 5. A done
            // of 0 resets it, or a second scan would begin at the first one's end.
            progressPosition = done == 0 ? 0 : std::max(progressPosition, done);
        });
    }
    void ScanText(const std::string& text) override
    {
        Locked([&] {
            lastScanText = text;
            ++scanTexts;
        });
    }
    void StatusText(int icon, const std::string& text) override
    {
        Locked([&] { statuses.push_back({icon, text}); });
    }
    void ServerDetailsChanged() override { Locked([&] { ++detailsChanges; }); }
    void NewVersionAvailable() override { Locked([&] { ++newVersionOffers; }); }
    // Openings and closings share one vector, since two counters would lose their order.
    void DownloadWindowOpened() override { Locked([&] { downloadWindow.push_back("open"); }); }
    void DownloadWindowClosed() override { Locked([&] { downloadWindow.push_back("close"); }); }
    void DownloadWindowPosition(int position) override
    {
        Locked([&] { downloadPositions.push_back(position); });
    }
    void DownloadWindowText(const std::string& text) override { Locked([&] { downloadTexts.push_back(text); }); }
    void WebPageRequested(const std::string& address) override { Locked([&] { webPages.push_back(address); }); }
    void CloseRequested() override { Locked([&] { ++closeRequests; }); }
    void BuddySeen(int id, const std::string& nickname) override
    {
        Locked([&] { buddiesSeen.push_back({id, nickname}); });
    }

    // A consistent copy of the status texts (workers may still be reporting).
    std::vector<std::string> StatusTexts()
    {
        // Takes the callbacks' own mutex, so no status can be appended while the vector is being
        // walked.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> texts;
        for (const auto& status : statuses)
            texts.push_back(status.second);
        return texts;
    }

    // Read these once the engine's threads are done (or through StatusTexts).
    std::vector<std::pair<int, std::string>> statuses;
    std::vector<Server> added;
    std::vector<Server> changed;
    int refreshStarts = 0;
    std::vector<std::pair<int, int>> serverCounts;
    std::vector<std::pair<int, RefreshOutcome>> refreshEnds;
    int stopStarts = 0;
    int stopEnds = 0;
    std::string lastScanText;
    int scanTexts = 0;
    // -1 shows that no progress has been reported, which a reported total of 0 could not be told
    // from otherwise.
    int progressMaximum = -1;
    int progressPosition = 0;
    // -1 until the first VisibleListChanged, so an empty list (0) differs from no report.
    int itemCount = -1;
    std::vector<SortArrow> sortArrows;
    int detailsChanges = 0;
    int newVersionOffers = 0;
    std::vector<std::string> downloadWindow; // "open" and "close" in order
    std::vector<int> downloadPositions;
    std::vector<std::string> downloadTexts;
    std::vector<std::string> webPages;
    int closeRequests = 0;
    std::vector<std::pair<int, std::string>> buddiesSeen;

private:
    // Holds the mutex until the change returns. std::mutex is not recursive, so a change must not
    // call StatusTexts or another callback of this object.
    template <typename Change>
    void Locked(Change change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change();
    }

    // A mutex cannot be copied, which also keeps the recorder from being copied away from the
    // attached pointer.
    std::mutex m_mutex;
};

class ScriptedMessageBoxes : public MessageBoxPresenter {
public:
    // Owns copies of the strings, so an entry stays valid after the Show call that made it.
    struct Shown {
        std::string caption;
        std::string text;
        MsgButtons buttons;
        MsgIcon icon;
    };

    ScriptedMessageBoxes() { AttachMessageBoxPresenter(this); }
    ~ScriptedMessageBoxes() override { AttachMessageBoxPresenter(nullptr); }

    // Answers for the next boxes, in order; once used up every box gets `fallback`.
    void Answer(MsgAnswer answer) { m_answers.push_back(answer); }
    // Read at the time of each box, so a test may change it between boxes. With one queued answer
    // and three boxes, the second and third get this value.
    MsgAnswer fallback = MsgAnswer::Ok;

    MsgAnswer Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                   MsgIcon icon) override
    {
        // Logged before an answer is chosen, so boxes answered by the fallback are listed too.
        shown.push_back({caption, text, buttons, icon});
        if (m_answers.empty())
            return fallback;
        // Copied out first, because pop_front destroys the element.
        MsgAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<Shown> shown;

private:
    std::deque<MsgAnswer> m_answers;
};
