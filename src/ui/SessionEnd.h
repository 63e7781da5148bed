#pragma once
// The end of a desktop session. SIGTERM, SIGINT and SIGHUP (a logout,
// `systemctl --user stop`, a closed terminal) are written into a pipe by the
// handler and read back by the event loop, where `onSignal` may run the
// window's ordered exit; a signal handler itself may do next to nothing. The
// session manager's request to save runs `onSaveRequest`.
#include <QObject>

#include <functional>

class QSocketNotifier;

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // One at a time: the handlers write into this object's pipe.
    SessionEnd(std::function<void()> onSignal, std::function<void()> onSaveRequest,
               QObject* parent = nullptr);
    // Puts the default dispositions back and closes the pipe.
    ~SessionEnd() override;

    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

private:
    void ReadSignals();

    std::function<void()> m_onSignal;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};
