#pragma once
// The tray icon and the window's life in it: minimising, or starting a game,
// hides the window to the tray after saving the lists and settings; the
// tray's "Open" brings it back. Where no tray exists the window stays
// minimised instead, since hidden it could never come back.
#include "ui/DesktopNotifier.h"

#include <QObject>

class MainWindow;
class QMenu;
class QSystemTrayIcon;

class TrayControl : public QObject {
    Q_OBJECT
public:
    // `menu` is the icon's context menu; a tray start begins hidden.
    TrayControl(MainWindow& window, QMenu* menu, bool hidden);

    bool HiddenToTray() const { return m_hidden; }
    void HideToTray();
    // A game was started: hide to the tray (minimised where there is none).
    void HideAfterJoin();
    // The tray's "Open": the window comes back, filled afresh.
    void Open();
    // The window was minimised by the user.
    void OnMinimised();
    // At exit: the icon goes before the program does.
    void HideIcon();
    // A balloon on the icon; where no icon is shown, the same notice goes to
    // the desktop's notification service.
    void ShowTrayBalloon(const QString& title, const QString& text);
    // Notices go through `bus` from now on (the session bus by default).
    void NotifyThrough(const QDBusConnection& bus) { m_notifier = DesktopNotifier(bus); }

private:
    void TryToShowIcon();

    MainWindow& m_window;
    QSystemTrayIcon* m_icon;
    bool m_hidden;
    int m_attempts = 1;
    DesktopNotifier m_notifier;
};
