#pragma once
// Stand-ins for the GUI: a UI port that records every call and a message-box
// presenter that gives scripted answers. Both attach themselves for their
// lifetime.
#include "core/MessageBox.h"
#include "core/UiPort.h"

#include <deque>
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

    std::vector<std::pair<int, std::string>> statuses;
    std::vector<Row> rows;
    int viewClears = 0;
    std::vector<std::pair<int, std::string>> nodeTexts;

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
