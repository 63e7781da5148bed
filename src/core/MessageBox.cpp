/*
 * Routes message boxes to an attached presenter, or to debug output with a default answer when
 * there is none.
 */
#include "core/MessageBox.h"

#include "platform/System.h"

#include <atomic>

namespace {
std::atomic<MessageBoxPresenter*> g_presenter{nullptr};
}

void AttachMessageBoxPresenter(MessageBoxPresenter* presenter)
{
    g_presenter.store(presenter);
}

// Picks the answer that declines wherever the buttons offer one.
MsgAnswer SafeAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::OkCancel:
        return MsgAnswer::Cancel;
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    }
    return MsgAnswer::Cancel;
}

MsgAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                         MsgButtons buttons, MsgIcon icon)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread detaches
    // meanwhile.
    if (MessageBoxPresenter* presenter = g_presenter.load())
        return presenter->Show(caption, text, buttons, icon);

    DebugOutputF("[%s] %s\n", caption.c_str(), text.c_str());
    return SafeAnswer(buttons);
}
