#pragma once
// Message boxes of the engine shown as Qt dialogs on the GUI thread (a
// worker's box blocks the worker until answered).
#include "core/MessageBox.h"

class QtMessageBoxes : public MessageBoxPresenter {
public:
    QtMessageBoxes();
    ~QtMessageBoxes() override;
    MsgAnswer Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                   MsgIcon icon) override;
};
