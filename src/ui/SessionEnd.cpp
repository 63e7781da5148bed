/*
 * Turns termination signals into an ordinary call on the event loop. The constructor makes a pipe,
 * WriteSignal puts the signal's number into it, and the socket notifier wakes ReadSignals, which
 * empties it and calls the callback. The session manager's save request is connected separately
 * and works even when the pipe could not be made.
 */
#include "ui/SessionEnd.h"

#include "core/EventLog.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSessionSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler gets no object pointer, so the pipe's write end has to be reachable from here.
volatile sig_atomic_t g_writeEnd = -1;

void WriteSignal(int number)
{
    const int savedErrno = errno; // the interrupted code may be reading it
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request to end: dropping this one loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

SessionEnd::SessionEnd(std::function<void()> onSignal, std::function<void()> onSaveRequest,
                       QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    // Non-blocking matters at both ends: the handler must not hang on a full pipe, and the loop in
    // ReadSignals ends when a read finds nothing left. Close-on-exec keeps the pipe out of
    // programs started later.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        LogMessage(LOG_SYSCALL, "pipe2 failed (%d): session-end signals keep their defaults", errno);
        m_pipe[0] = m_pipe[1] = -1;
    } else {
        // Set before the handlers are installed, since a signal may arrive right after sigaction.
        g_writeEnd = m_pipe[1];
        m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SessionEnd::ReadSignals);
        struct sigaction action {};
        action.sa_handler = WriteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int number : kSessionSignals)
            ::sigaction(number, &action, nullptr);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [save = std::move(onSaveRequest)](QSessionManager&) {
                    LogMessage(LOG_MILESTONE, "Session manager asks to save.");
                    if (save)
                        save();
                });
    }
}

SessionEnd::~SessionEnd()
{
    if (m_pipe[0] < 0)
        return;
    // The handlers go first; a signal after the close could otherwise write to a closed or reused
    // descriptor.
    for (int number : kSessionSignals)
        ::signal(number, SIG_DFL);
    g_writeEnd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void SessionEnd::ReadSignals()
{
    unsigned char numbers[16];
    ssize_t count = 0;
    bool received = false;
    // Two signals waiting together are logged one by one but lead to a single callback.
    while ((count = ::read(m_pipe[0], numbers, sizeof numbers)) > 0) {
        received = true;
        for (ssize_t i = 0; i < count; ++i)
            LogMessage(LOG_MILESTONE, "Signal %d: ending as File, Exit does.", numbers[i]);
    }
    if (received && m_onSignal)
        m_onSignal();
}
