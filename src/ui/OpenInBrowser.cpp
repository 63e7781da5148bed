/*
 * Hands the address to the desktop and returns false, with a status message, when that fails.
 */
#include "ui/OpenInBrowser.h"

#include "core/EventLog.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenInBrowser(const QUrl& address)
{
    if (QDesktopServices::openUrl(address))
        return true;
    SetStatus(STATUS_ICON_PROBLEM, "No web browser could be started for %s",
              address.toDisplayString().toUtf8().constData());
    return false;
}
