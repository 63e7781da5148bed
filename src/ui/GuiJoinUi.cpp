/*
 * Registers itself as the join's user interface for as long as it lives; the destructor detaches
 * it so that no join calls a dead object.
 */
#include "ui/GuiJoinUi.h"

#include "ui/MainWindow.h"
#include "ui/MaskedPasswordDialog.h"

#include <QMetaObject>

GuiJoinUi::GuiJoinUi(MainWindow* window) : m_window(window)
{
    AttachJoinUi(this);
}

GuiJoinUi::~GuiJoinUi()
{
    AttachJoinUi(nullptr);
}

bool GuiJoinUi::AskPrivatePassword(SERVER_INFO& record)
{
    MaskedPasswordDialog dialog(MaskedPasswordDialog::Private(), record, m_window);
    // Blocks in the dialog's own event loop until it closes; cancelling gives false.
    return dialog.exec() == QDialog::Accepted;
}

void GuiJoinUi::HideToTray()
{
    // Posted, like the close request it stands for: the join finishes first.
    if (!m_window)
        return;
    // Captures the window rather than this, so the queued call does not depend on this object
    // still existing.
    QMetaObject::invokeMethod(m_window, [window = m_window] { window->HideToTrayAfterJoin(); },
                              Qt::QueuedConnection);
}
