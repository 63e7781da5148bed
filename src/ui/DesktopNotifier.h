#pragma once
// Notices through the desktop's notification service
// (org.freedesktop.Notifications over D-Bus), for desktops without a tray.
#include <QDBusConnection>
#include <QString>

class DesktopNotifier {
public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    // Sends the notice and returns at once; the answer is not waited for, and
    // a missing service only loses the notice.
    void Notify(const QString& title, const QString& text, int timeoutMs);

private:
    QDBusConnection m_bus;
};
