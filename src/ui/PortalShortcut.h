#pragma once
// A global shortcut bound through the desktop portal
// (org.freedesktop.portal.GlobalShortcuts), the way to a key for the whole
// desktop on a Wayland session, where X11 grabs see only X applications'
// keys. The compositor may ask the user before it binds the key.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <functional>

class PortalShortcut : public QObject {
    Q_OBJECT
public:
    explicit PortalShortcut(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalShortcut() override; // closes the session: the key is released

    // Creates a session and binds the key (modifiers 1 Alt, 2 Control,
    // 4 Shift, 8 logo). Calls block; the portal's answers, which may wait
    // for the user, are awaited with the event loop running. False when
    // the portal does not offer global shortcuts, refuses, or does not
    // answer in time.
    bool Bind(int modifiers, char key, const std::function<void()>& action);

    // "ALT+z": the trigger the portal is asked for.
    static QString Trigger(int modifiers, char key);

private slots:
    void OnActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);

private:
    bool Offered();
    // Calls `method` with `arguments` plus an options map holding a fresh
    // request token; true when the portal's Response said success, with its results.
    bool Request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                 QVariantMap& results);

    QDBusConnection m_bus;
    QString m_session;
    std::function<void()> m_action;
};
