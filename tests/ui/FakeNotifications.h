#pragma once
// A stand-in for the desktop's notification service, to register on a
// private bus (PrivateBus.h).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

// Answers Notify calls and keeps what they said.
class FakeNotifications : public QDBusVirtualObject {
public:
    struct Notice {
        QString app, summary, body;
        int timeout;
    };
    std::vector<Notice> received;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != "org.freedesktop.Notifications" || message.member() != "Notify")
            return false;
        const QList<QVariant> args = message.arguments();
        if (args.size() != 8)
            return false;
        received.push_back({args[0].toString(), args[3].toString(), args[4].toString(), args[7].toInt()});
        connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(received.size()))));
        return true;
    }
};
