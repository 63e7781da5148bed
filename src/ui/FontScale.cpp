/*
 * Turns designed pixel figures into ones that suit the font in use, by way of one factor measured
 * from the letters A to Z in both cases.
 */
#include "ui/FontScale.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// Tahoma 8 at 96 dpi: its dialog base unit, the width of its average letter.
constexpr double kDesignedCharWidth = 6.0;

} // namespace

double FontScale(const QFont& font)
{
    static const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const double average = QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
    // An average of 7.5 gives 1.25, so 100 pixels become 125; an average of 5.4 gives 0.9, raised
    // to 1.
    return std::max(1.0, average / kDesignedCharWidth);
}

int ScaledPixels(int pixels, const QFont& font)
{
    return static_cast<int>(std::lround(pixels * FontScale(font)));
}

int FittedColumnWidth(const QHeaderView& header, int column, int pixels)
{
    return std::max(ScaledPixels(pixels, header.font()), header.sectionSizeHint(column));
}
