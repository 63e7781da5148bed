/*
 * Builds one notification call by hand and sends it over the given bus connection, doing nothing
 * when that bus is not connected.
 */
#include "ui/DesktopNotifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

DesktopNotifier::DesktopNotifier(QDBusConnection bus) : m_bus(std::move(bus)) {}

void DesktopNotifier::Notify(const QString& title, const QString& text, int timeoutMs)
{
    if (!m_bus.isConnected())
        return;
    // The arguments must match the method's D-Bus signature in order and type: 0u goes out as
    // unsigned, where a plain 0 would be sent as a signed integer.
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    // app name, id to replace (none), icon, summary, body, actions, hints, time-out
    call << QString("Valtorin") << 0u << QString("dialog-information") << title << text
         << QStringList() << QVariantMap() << timeoutMs;
    m_bus.send(call);
}
