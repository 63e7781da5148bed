/*
 * Presents message boxes through QMessageBox and maps the pressed button back to a MsgAnswer. A
 * QtMessageBoxes object registers itself as the presenter for as long as it lives. Show runs the
 * dialog directly when called on the application's thread; from another thread it queues the work
 * there and waits for the answer.
 */
#include "ui/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {

QMessageBox::Icon ToQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Must run on the application's thread, as it creates a widget; Show sees to that.
MsgAnswer ShowOnThisThread(const std::string& caption, const std::string& text, MsgButtons buttons,
                           MsgIcon icon)
{
    QMessageBox box(ToQt(icon), QString::fromStdString(caption), QString::fromStdString(text));
    if (caption.empty())
        box.setWindowTitle(QApplication::applicationDisplayName());
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    const int answer = box.exec();
    // An end of every event loop (a stop signal) leaves the box with no button
    // pressed: nothing the user did not choose may follow from it.
    if (!box.clickedButton())
        return SafeAnswer(buttons);
    switch (answer) {
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        // Ok is the one button left among those set above.
        return MsgAnswer::Ok;
    }
}

} // namespace

QtMessageBoxes::QtMessageBoxes()
{
    AttachMessageBoxPresenter(this);
}

QtMessageBoxes::~QtMessageBoxes()
{
    // Detached so that no later box is sent to a destroyed object.
    AttachMessageBoxPresenter(nullptr);
}

MsgAnswer QtMessageBoxes::Show(const std::string& caption, const std::string& text,
                               MsgButtons buttons, MsgIcon icon)
{
    QApplication* app = qApp;
    // Without an application object no dialog can be created, so the call returns at once.
    if (!app)
        return MsgAnswer::Ok;
    // A blocking queued call from the application's own thread would deadlock, so that case is
    // taken directly.
    if (QThread::currentThread() == app->thread())
        return ShowOnThisThread(caption, text, buttons, icon);
    MsgAnswer answer = MsgAnswer::Ok;
    // Capturing by reference works because this call returns only after the lambda has run, while
    // the locals still exist.
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowOnThisThread(caption, text, buttons, icon); },
        Qt::BlockingQueuedConnection);
    return answer;
}
