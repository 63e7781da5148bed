// The hotkey through the desktop portal's global shortcuts, as on a Wayland
// session: a fake portal on a bus daemon of the test's own.
#include "ui/PortalShortcut.h"

#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Checks that a shortcut bound through the portal runs its action, and that binding fails when the
// portal lacks the interface or the user declines. FakePortal answers the D-Bus calls in turn
// (Get, CreateSession, BindShortcuts) and keeps what it was sent in plain fields. The fixture puts
// it on a private bus with a thread of its own, while PortalShortcut talks to it over a second
// connection. The fields have no lock: tests set them before Bind and read them after it has
// returned.
const QString kPath = "/org/freedesktop/portal/desktop";
const QString kInterface = "org.freedesktop.portal.GlobalShortcuts";

// Answers like a portal: every request by a Response signal on the
// request's own path, named by the caller's token.
class FakePortal : public QDBusVirtualObject {
public:
    // When false, Get is answered with an error, as if the portal did not know the interface.
    bool offersShortcuts = true;
    uint bindAnswer = 0; // 0 success, 1 the user said no
    // Path of the session created last. Activate puts it into its signal, so a session must exist
    // before a key press can be played.
    QString session;
    // What the last BindShortcuts carried. An empty boundId means that no bind request has
    // arrived.
    QString boundSession, boundId, boundTrigger;

    QString introspect(const QString&) const override { return {}; }
    // Runs on the portal's thread. True means the message has been answered here; false leaves it
    // to Qt to refuse the call.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        const QList<QVariant> args = message.arguments();
        // Tested before the interface check below, because a property read arrives under the
        // standard properties interface and not under kInterface.
        if (message.member() == "Get") {
            if (offersShortcuts && args.value(0).toString() == kInterface)
                bus.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            else
                bus.send(message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs",
                                                  "No such interface"));
            return true;
        }
        if (message.interface() != kInterface)
            return false;
        if (message.member() == "CreateSession") {
            // A nested map arrives still packed as a QDBusArgument, and qdbus_cast unpacks it.
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
            // Built from the caller's bus name and token: caller ":1.5" with token "abc" gets a
            // path ending in "/session/1_5/abc".
            session = kPath + "/session/" + Sender(message) + "/" +
                      options.value("session_handle_token").toString();
            Answer(message, bus, options, 0, {{"session_handle", session}});
            return true;
        }
        if (message.member() == "BindShortcuts") {
            boundSession = qdbus_cast<QDBusObjectPath>(args.value(0)).path();
            // The list is an array of structures, each an id with a property map. QDBusArgument is
            // read strictly in order, so every begin needs its end. With several entries the last
            // one would stay in the fields.
            const QDBusArgument shortcuts = args.value(1).value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                QVariantMap properties;
                shortcuts.beginStructure();
                shortcuts >> boundId >> properties;
                shortcuts.endStructure();
                boundTrigger = properties.value("preferred_trigger").toString();
            }
            shortcuts.endArray();
            // The options are the fourth argument here, after the session, the shortcuts and the
            // parent window. The bind data is already recorded, so it can be read even when the
            // answer is a refusal.
            Answer(message, bus, qdbus_cast<QVariantMap>(args.value(3)), bindAnswer, {});
            return true;
        }
        return false;
    }

    // Plays a key press. The id is the caller's choice, so a test can also send one that was not
    // bound.
    void Activate(const QDBusConnection& bus, const QString& id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1)
               << QVariantMap();
        bus.send(signal);
    }

private:
    // Turns a unique bus name into a path element: ":1.42" loses its colon and becomes "1_42".
    static QString Sender(const QDBusMessage& message)
    {
        return message.service().mid(1).replace('.', '_');
    }
    // Sends the reply with the request path and right after it the Response signal on that path. A
    // caller that started to listen only after reading the reply could miss the signal, which is
    // why the path can be worked out beforehand from the token.
    static void Answer(const QDBusMessage& message, const QDBusConnection& bus,
                       const QVariantMap& options, uint code, const QVariantMap& results)
    {
        const QString request =
            kPath + "/request/" + Sender(message) + "/" + options.value("handle_token").toString();
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response =
            QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        response << code << results;
        bus.send(response);
    }
};

class PortalShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_daemon.Address().isEmpty()) << "dbus-daemon could not be started";
        m_service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_daemon.Address(), "fake-portal"));
        // The object is in place before the service name is taken, so whoever sees the name can
        // already call it.
        ASSERT_TRUE(m_service->registerVirtualObject(kPath, &m_portal));
        ASSERT_TRUE(m_service->registerService("org.freedesktop.portal.Desktop"));
        // The program's calls block: the portal answers from a thread of its own.
        m_portal.moveToThread(&m_portalThread);
        m_portalThread.start();
    }
    // The thread ends first, so no handler is running when the connection goes. Both connection
    // names must be given up, because connectToBus returns an existing connection of the same
    // name, and the next test would be left on this test's bus.
    void TearDown() override
    {
        m_portalThread.quit();
        m_portalThread.wait();
        m_service.reset();
        QDBusConnection::disconnectFromBus("fake-portal");
        QDBusConnection::disconnectFromBus("program");
    }
    QDBusConnection ProgramBus() { return QDBusConnection::connectToBus(m_daemon.Address(), "program"); }

    // Declared first and so destroyed last: the bus outlives the objects that use it.
    PrivateBus m_daemon;
    QThread m_portalThread;
    FakePortal m_portal;
    std::unique_ptr<QDBusConnection> m_service;
};

TEST_F(PortalShortcutTest, TheBoundKeyRunsTheActionWhenThePortalActivatesIt)
{
    int presses = 0;
    PortalShortcut shortcut(ProgramBus());
    // 2 | 4 comes out as CTRL and SHIFT, and the capital 'Z' as a lower-case key in the trigger
    // text.
    ASSERT_TRUE(shortcut.Bind(2 | 4, 'Z', [&] { ++presses; }));
    EXPECT_EQ(m_portal.boundSession, m_portal.session);
    EXPECT_EQ(m_portal.boundTrigger, "CTRL+SHIFT+z");

    // The foreign id goes first. Messages of one sender keep their order, so it has been delivered
    // by the time the second one counts, and a wrong match would show as 2 presses.
    m_portal.Activate(*m_service, "someone-else"); // not ours: ignored
    m_portal.Activate(*m_service, m_portal.boundId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses > 0; }, 5000));
    EXPECT_EQ(presses, 1);
}

TEST_F(PortalShortcutTest, NoKeyWhenThePortalHasNoShortcutsOrTheUserDeclines)
{
    struct Case {
        const char* what;
        bool offers;
        uint answer;
    } cases[] = {{"no GlobalShortcuts interface", false, 0}, {"binding declined", true, 1}};
    // The order of the cases matters: the first must leave boundId empty, and the second fills it.
    for (const Case& c : cases) {
        m_portal.offersShortcuts = c.offers;
        m_portal.bindAnswer = c.answer;
        PortalShortcut shortcut(ProgramBus());
        EXPECT_FALSE(shortcut.Bind(1, 'Z', [] {})) << c.what;
        // Without the interface the program must not get as far as a bind request; a declined
        // request did arrive.
        EXPECT_EQ(m_portal.boundId.isEmpty(), !c.offers) << c.what << ": asked to bind";
    }
}

} // namespace
