/*
 * Picks the family by what is installed and fixes the height in pixels, not points.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

QFont TahomaLikeFont(int pixelSize)
{
    QFont font(QFontDatabase::families().contains("Tahoma") ? "Tahoma" : "DejaVu Sans");
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}
