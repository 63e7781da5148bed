#include "ui/IconList.h"

#include "browse/CountryFlags.h"
#include "core/Paths.h"

#include <QHash>
#include <QString>

#include <array>
#include <mutex>

namespace {

// The icon list's pictures in their fixed order; roles used elsewhere:
// 1 anti-cheat, 2 favourite, 4 password, 9/10/11 tick boxes, 19 ranked, and
// the games' own pictures 0, 21..28 (GameIconIndex), 7 for an unknown game.
const std::array<const char*, ICON_LIST_SIZE> kIconNames = {
    "bomb",          "shield",        "star",          "folder",        "lock",
    "stop",          "connect",       "help",          "world",         "bullet_white",
    "tick",          "bullet_orange", "group",         "user",          "clock",
    "computer",      "server",        "flag_blue",     "page",          "medal_gold_1",
    "award_star_gold_1", "controller", "car",          "joystick",      "rosette",
    "ruby",          "bug",           "emoticon_evilgrin", "lightning",
};

QIcon Silk(const char* name)
{
    return QIcon(QString(":/silk/%1.png").arg(name));
}

} // namespace

void InitIconResources()
{
    Q_INIT_RESOURCE(silk);
}

QIcon IconListImage(int index)
{
    if (index < 0 || index >= ICON_LIST_SIZE)
        return QIcon();
    return Silk(kIconNames[static_cast<size_t>(index)]);
}

QIcon ToolbarIcon(ToolbarImage image)
{
    switch (image) {
    case ToolbarImage::Refresh:
        return Silk("arrow_refresh");
    case ToolbarImage::Stop:
        return Silk("stop");
    case ToolbarImage::RefreshFiltered:
        return Silk("table_refresh");
    case ToolbarImage::Options:
        return Silk("cog");
    case ToolbarImage::Find:
        return Silk("magnifier");
    case ToolbarImage::AddFavourite:
        return Silk("star");
    case ToolbarImage::QuickConnect:
        return Silk("connect");
    case ToolbarImage::NewVersion:
        return Silk("arrow_down");
    }
    return QIcon();
}

QPixmap CountryFlag(int index)
{
    static std::mutex mutex;
    static QHash<int, QPixmap> loaded;
    if (index < 0 || index >= static_cast<int>(COUNTRY_FLAG_COUNT))
        return QPixmap();
    std::lock_guard<std::mutex> lock(mutex);
    auto it = loaded.find(index);
    if (it == loaded.end()) {
        const QString path = QString::fromLocal8Bit(g_szExeFolder) + "/flags/flag_" +
                             g_szCountryFlagCodes[index] + ".gif";
        it = loaded.insert(index, QPixmap(path));
    }
    return *it;
}

QIcon ProgramIcon()
{
    return Silk("server");
}
