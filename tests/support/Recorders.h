#pragma once
// Stand-ins for the GUI: a UI port that records every call and a message-box
// presenter that gives scripted answers. Both attach themselves for their
// lifetime.
#include "core/MessageBox.h"
#include "core/UiPort.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class RecordingUiPort : public UiPort {
public:
    struct Row {
        int game;
        int nIndex;
        int imageIndex;
    };

    RecordingUiPort() { AttachUiPort(this); }
    ~RecordingUiPort() override { AttachUiPort(nullptr); }

    void SetStatusText(int icon, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        statuses.push_back({icon, text});
    }
    void AddServerRow(int game, int nIndex, int imageIndex) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        rows.push_back({game, nIndex, imageIndex});
    }
    void ClearServerViews() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++viewClears;
    }
    void SetGameNodeText(int game, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        nodeTexts.push_back({game, text});
    }

    void SetScanText(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lastScanText = text;
        ++scanTexts;
    }
    void EnableToolbarButton(int command, bool enabled) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        buttonEnabled[command] = enabled;
    }
    void SetToolbarButtonImage(int command, int image) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        buttonImage[command] = image;
    }
    void SetProgressRange(int maximum) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        progressMaximum = maximum;
        progressPosition = 0;
    }
    void StepProgress() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++progressPosition;
    }
    void SetProgressPosition(int position) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        progressPosition = position;
    }
    void SetServerListItemCount(int count) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        itemCount = count;
    }

    // A consistent copy of the status texts (workers may still be reporting).
    std::vector<std::string> StatusTexts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> texts;
        for (const auto& status : statuses)
            texts.push_back(status.second);
        return texts;
    }

    std::vector<std::pair<int, std::string>> statuses;
    std::vector<Row> rows;
    int viewClears = 0;
    std::vector<std::pair<int, std::string>> nodeTexts;
    std::string lastScanText;
    int scanTexts = 0;
    std::map<int, bool> buttonEnabled;
    std::map<int, int> buttonImage;
    int progressMaximum = -1;
    int progressPosition = 0;
    int itemCount = -1;

private:
    std::mutex m_mutex;
};

class ScriptedMessageBoxes : public MessageBoxPresenter {
public:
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
    MsgAnswer fallback = MsgAnswer::Ok;

    MsgAnswer Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                   MsgIcon icon) override
    {
        shown.push_back({caption, text, buttons, icon});
        if (m_answers.empty())
            return fallback;
        MsgAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<Shown> shown;

private:
    std::deque<MsgAnswer> m_answers;
};
