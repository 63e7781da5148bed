/*
 * Moves the main window between screen and tray, with m_hidden as the shared state. Hiding sets
 * the flag and saves before the window goes; Open shows the window and then clears the flag. The
 * icon is retried on a timer until a tray exists, and notices fall back to the notifier while it
 * is not visible.
 */
#include "ui/TrayControl.h"

#include "app/Shutdown.h"
#include "core/EventLog.h"
#include "ui/ControlIds.h"
#include "ui/MainWindow.h"

#include <QSystemTrayIcon>
#include <QTimer>

TrayControl::TrayControl(MainWindow& window, QMenu* menu, bool hidden)
    : QObject(&window), m_window(window), m_icon(new QSystemTrayIcon(window.windowIcon(), this)),
      m_hidden(hidden)
{
    m_icon->setToolTip("Valtorin");
    m_icon->setContextMenu(menu);
    // The command is queued, so it runs after the icon's signal has returned.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            QMetaObject::invokeMethod(
                &m_window, [this] { m_window.OnCommand(IDM_OPEN); }, Qt::QueuedConnection);
    });
    TryToShowIcon();
}

// The waits grow by 6 seconds: 6, 12, 18 and so on. From the 30th failed try each failure is
// logged, and the tries go on.
void TrayControl::TryToShowIcon()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_icon->show();
        return;
    }
    // No tray yet (a desktop still starting): try again later, each time
    // waiting longer. Unlike a blocking retry, the window stays usable.
    const int waitMs = m_attempts * 6000;
    ++m_attempts;
    if (m_attempts > 30)
        LogMessage(LOG_MILESTONE, "Error adding task tray icon. Please report this to the developer.");
    QTimer::singleShot(waitMs, this, [this] { TryToShowIcon(); });
}

void TrayControl::HideToTray()
{
    // Set first, so that a minimise reported from here on, such as the one HideAfterJoin causes,
    // does not start a second hide.
    m_hidden = true;
    SaveForTray();
    m_window.SaveLayout();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_window.hide();
}

void TrayControl::HideAfterJoin()
{
    if (m_hidden)
        return;
    HideToTray();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        m_window.showMinimized();
}

void TrayControl::Open()
{
    if (!m_hidden)
        return;
    m_window.ShowAgain();
    m_hidden = false;
}

void TrayControl::OnMinimised()
{
    // The zero timer lets the window finish handling its minimise before it is hidden.
    if (!m_hidden)
        QTimer::singleShot(0, this, [this] { HideToTray(); });
}

void TrayControl::HideIcon()
{
    m_icon->hide();
}

void TrayControl::ShowTrayBalloon(const QString& title, const QString& text)
{
    constexpr int kBalloonMs = 10000;
    if (m_icon->isVisible() && QSystemTrayIcon::supportsMessages())
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, kBalloonMs);
    else
        m_notifier.Notify(title, text, kBalloonMs);
}
