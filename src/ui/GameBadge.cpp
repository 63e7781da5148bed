#include "ui/GameBadge.h"

#include "core/GameTable.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

struct BadgeLook {
    const char* letters;
    QRgb colour;
};

// Indexed by GameIndex. The three Call of Duty games share a hue family but
// not their number; the rest have hues of their own.
constexpr std::array<BadgeLook, MAX_GAMES> kLooks = {{
    {"ET", 0xffc62828},  // Wolfenstein - Enemy Territory
    {"QW", 0xffef6c00},  // Enemy Territory - Quake Wars
    {"Q3", 0xff6a1b9a},  // Quake 3: Arena
    {"Q4", 0xff2e7d32},  // Quake 4
    {"RW", 0xff546e7a},  // Return To Castle of Wolfenstein
    {"CoD", 0xff00796b}, // Call of Duty
    {"C2", 0xff1565c0},  // Call of Duty 2
    {"WS", 0xffad1457},  // Warsow
    {"C4", 0xff283593},  // Call of Duty 4
}};

// Sizes drawn up front: list rows at 1x and 2x, the options tree, larger views.
constexpr int kSizes[] = {16, 20, 24, 32, 48, 64};

QPixmap DrawBadge(const BadgeLook& look, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor colour = QColor::fromRgba(look.colour);
    const QRectF square(0.5, 0.5, side - 1.0, side - 1.0);
    painter.setPen(QPen(colour.darker(150), 1.0));
    painter.setBrush(colour);
    painter.drawRoundedRect(square, side / 5.0, side / 5.0);

    // The largest bold text that fits inside a one-pixel margin.
    QFont font;
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QString text = QString::fromLatin1(look.letters);
    const int room = side - 2;
    for (int size = side * 3 / 4; size > 4; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) <= room && metrics.capHeight() <= room * 3 / 4)
            break;
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, text);
    return pixmap;
}

} // namespace

QIcon GameBadge(int game)
{
    if (game < 0 || game >= MAX_GAMES)
        return QIcon();
    static const std::array<QIcon, MAX_GAMES> badges = [] {
        std::array<QIcon, MAX_GAMES> made;
        for (size_t g = 0; g < made.size(); ++g)
            for (int side : kSizes)
                made[g].addPixmap(DrawBadge(kLooks[g], side));
        return made;
    }();
    return badges[static_cast<size_t>(game)];
}
