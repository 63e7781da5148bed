#include "ui/IconList.h"

#include "core/GameTable.h"
#include "core/Paths.h"
#include "landivo/CountryFlags.h"
#include "platform/Pictures.h"
#include "ui/GameBadge.h"
#include "ui/SharpPictures.h"

#include <QImage>
#include <QString>

#include <array>
#include <string>
#include <vector>

namespace {

// The icon list's Silk pictures in their fixed order; roles used elsewhere:
// 1 anti-cheat, 2 favourite, 4 password, 9/10/11 tick boxes, 19 ranked, 7 for
// an unknown game. The games' own places 0 and 21..28 (GameIconIndex) hold
// badges of our own and have no Silk picture.
const std::array<const char*, ICON_LIST_SIZE> kIconNames = {
    nullptr,         "shield",        "star",          "folder",        "lock",
    "stop",          "connect",       "help",          "world",         "bullet_white",
    "tick",          "bullet_orange", "group",         "user",          "clock",
    "computer",      "server",        "flag_blue",     "page",          "medal_gold_1",
    "award_star_gold_1", nullptr,     nullptr,         nullptr,         nullptr,
    nullptr,         nullptr,         nullptr,         nullptr,
};

QIcon Silk(const char* name)
{
    // Silk has 16-pixel pictures only: a doubled copy keeps them sharp on a
    // screen of ratio 2, where the icon would otherwise be blurred up.
    const QPixmap picture(QString(":/silk/%1.png").arg(name));
    QIcon icon(picture);
    QPixmap doubled = EnlargedFor(picture, 2.0);
    doubled.setDevicePixelRatio(1.0);
    icon.addPixmap(doubled);
    return icon;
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
    // Made once: every painted row asks for its pictures, and a fresh icon
    // would decode its file again.
    static const std::array<QIcon, ICON_LIST_SIZE> icons = [] {
        std::array<QIcon, ICON_LIST_SIZE> made;
        for (size_t i = 0; i < made.size(); ++i) {
            if (kIconNames[i])
                made[i] = Silk(kIconNames[i]);
        }
        for (int game = 0; game < MAX_GAMES; ++game)
            made[static_cast<size_t>(GameIconIndex(game))] = GameBadge(game);
        return made;
    }();
    return icons[static_cast<size_t>(index)];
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

namespace {

std::vector<QPixmap>& FlagList()
{
    static std::vector<QPixmap> flags;
    return flags;
}

QPixmap FlagPicture(const char* code)
{
    const std::string path = std::string(g_szExeFolder) + "/flags/flag_" + code + ".gif";
    Picture24 picture;
    if (!LoadPicture24(path, picture))
        return QPixmap(); // the position stays the code's; nothing is drawn there
    const QImage image(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
                       QImage::Format_RGB888);
    return QPixmap::fromImage(image); // copies the pixels
}

} // namespace

void LoadCountryFlags()
{
    std::vector<QPixmap>& flags = FlagList();
    if (!flags.empty())
        return;
    flags.reserve(COUNTRY_FLAG_COUNT);
    for (size_t i = 0; i < COUNTRY_FLAG_COUNT; ++i)
        flags.push_back(FlagPicture(g_szCountryFlagCodes[i]));
}

QPixmap CountryFlag(int index)
{
    if (index < 0 || index >= static_cast<int>(COUNTRY_FLAG_COUNT))
        return QPixmap();
    LoadCountryFlags();
    return FlagList()[static_cast<size_t>(index)];
}

QPixmap CountryFlag(int index, qreal ratio)
{
    return CachedEnlargedFor(CountryFlag(index), ratio);
}

QIcon ProgramIcon()
{
    return Silk("server");
}
