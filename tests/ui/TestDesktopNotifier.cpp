// A notice reaches the desktop's notification service: a fake service on a
// bus daemon of the test's own (a local socket, no network).
#include "ui/DesktopNotifier.h"

#include "FakeNotifications.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

// Runs a fake service and the notifier in one thread on two separately named connections, so the
// notice crosses the daemon before it is recorded.
TEST(DesktopNotifier, NoticeReachesTheNotificationService)
{
    // Declared before the objects that use the bus, the daemon is destroyed after them.
    PrivateBus daemon;
    ASSERT_FALSE(daemon.Address().isEmpty()) << "dbus-daemon could not be started";
    QDBusConnection service = QDBusConnection::connectToBus(daemon.Address(), "fake-service");
    ASSERT_TRUE(service.isConnected());
    FakeNotifications fake;
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/Notifications", &fake));
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

    DesktopNotifier notifier(QDBusConnection::connectToBus(daemon.Address(), "notifier"));
    notifier.Notify("A buddy is online!", "Bob", 10000);
    // The fake is served from this thread's event loop, which qWaitFor keeps turning. The size
    // check that follows guards the reads of received[0].
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.received.empty(); }, 5000));
    ASSERT_EQ(fake.received.size(), 1u);
    EXPECT_EQ(fake.received[0].app, "Valtorin");
    EXPECT_EQ(fake.received[0].summary, "A buddy is online!");
    EXPECT_EQ(fake.received[0].body, "Bob");
    EXPECT_EQ(fake.received[0].timeout, 10000);

    // Qt keeps a connection under its name until it is disconnected, so a later connectToBus with
    // the same name would get this one back.
    QDBusConnection::disconnectFromBus("notifier");
    QDBusConnection::disconnectFromBus("fake-service");
}
