/*
 * Stores the window layout as an INI file and reads it back on an all-or-nothing basis. The group
 * and key names written by SaveWindowLayout are the same ones LoadWindowLayout asks for as
 * "Group/key", so a new or renamed value has to change in both. Loading checks that the values are
 * well formed, not that the window would be visible; that is a separate question for
 * FitsOnAScreen.
 */
#include "ui/WindowLayoutFile.h"

#include "core/EventLog.h"
#include "platform/UserFileRead.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>

void SaveWindowLayout(const std::string& path, const WindowLayout& layout)
{
    QSettings file(QString::fromStdString(path), QSettings::IniFormat);
    // Drops whatever keys the file held before, so only the values set below remain.
    file.clear();
    file.beginGroup("Window");
    file.setValue("geometry", layout.normalGeometry);
    file.setValue("maximized", layout.maximized);
    file.endGroup();
    file.beginGroup("Splitters");
    file.setValue("clientSize", layout.clientSize);
    file.setValue("leftWidth", layout.splitters.leftWidth);
    file.setValue("treeHeight", layout.splitters.treeHeight);
    file.setValue("serverListHeight", layout.splitters.serverListHeight);
    file.endGroup();
    file.beginGroup("ServerList");
    // The widths become one string, so 120 and 80 are stored as "120 80".
    QStringList widths;
    for (int width : layout.columnWidths)
        widths << QString::number(width);
    file.setValue("columnWidths", widths.join(' '));
    file.setValue("shortCountryNames", layout.shortCountryNames);
    file.endGroup();
    file.sync();
}

std::optional<WindowLayout> LoadWindowLayout(const std::string& path)
{
    // QSettings would block on a FIFO and read a link to /dev/zero without end:
    // only a regular file of a sane size gets that far. The file is a few hundred bytes.
    constexpr size_t kMaxLayoutBytes = 64 * 1024;
    std::string bytes;
    const UserFileRead read = ReadUserFile(path, kMaxLayoutBytes, bytes);
    if (!read.Ok()) {
        // Only a refused read is logged; any other failed read returns nothing without a message.
        if (read.Refused())
            LogMessage(LOG_INTERNAL, "Window layout file %s %s", path.c_str(), read.Problem().c_str());
        return std::nullopt;
    }
    QSettings file(QString::fromStdString(path), QSettings::IniFormat);
    const QStringList keys = {"Window/geometry", "Window/maximized", "Splitters/clientSize",
                              "Splitters/leftWidth", "Splitters/treeHeight", "Splitters/serverListHeight",
                              "ServerList/columnWidths", "ServerList/shortCountryNames"};
    // value() on a missing key gives 0, false or an empty string, which could not be told from a
    // stored value, so all keys are required first.
    for (const QString& key : keys) {
        if (!file.contains(key))
            return std::nullopt;
    }
    WindowLayout layout;
    layout.normalGeometry = file.value("Window/geometry").toRect();
    layout.maximized = file.value("Window/maximized").toBool();
    layout.clientSize = file.value("Splitters/clientSize").toSize();
    layout.splitters.leftWidth = file.value("Splitters/leftWidth").toInt();
    layout.splitters.treeHeight = file.value("Splitters/treeHeight").toInt();
    layout.splitters.serverListHeight = file.value("Splitters/serverListHeight").toInt();
    // "120 80" gives 120 and 80, and an empty string gives no widths and is accepted. One bad
    // part, such as "12x" or "-5", rejects the whole layout.
    for (const QString& width : file.value("ServerList/columnWidths").toString().split(' ', Qt::SkipEmptyParts)) {
        bool number = false;
        const int value = width.toInt(&number);
        if (!number || value < 0)
            return std::nullopt;
        layout.columnWidths.push_back(value);
    }
    layout.shortCountryNames = file.value("ServerList/shortCountryNames").toBool();
    // Text that is no rectangle or size converts to an invalid one and is caught here. The
    // rectangle needs a width and height above zero; the client size may be zero but not negative.
    if (!layout.normalGeometry.isValid() || !layout.clientSize.isValid())
        return std::nullopt;
    return layout;
}

bool FitsOnAScreen(const QRect& geometry)
{
    // One screen must hold the whole rectangle: a window spanning two screens fails, as does one
    // hanging 10 pixels over an edge. With no screens the answer is false.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(geometry))
            return true;
    }
    return false;
}
