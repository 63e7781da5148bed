#pragma once
// Message boxes behind an interface: the GUI shows real dialogs, tests answer
// them in advance. Without an attached presenter a box is written to the
// debugger output and answered with its safe choice (OK for a lone OK button,
// Cancel or No where the user is asked).
#include <string>

enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgIcon { None, Information, Warning, Error };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // An empty caption asks for the system's default caption.
    virtual MsgAnswer Show(const std::string& caption, const std::string& text,
                           MsgButtons buttons, MsgIcon icon) = 0;
};

void AttachMessageBoxPresenter(MessageBoxPresenter* presenter);

// The answer of a box nobody answered: OK for a lone OK button, Cancel or No
// where the user is asked.
MsgAnswer SafeAnswer(MsgButtons buttons);

MsgAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                         MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);
