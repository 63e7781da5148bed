// Small pictures on a screen of device pixel ratio 2: enlarged once and
// sharp, and the game badges drawn at the size the screen needs.
#include "core/GameTable.h"
#include "ui/GameBadge.h"
#include "ui/IconList.h"
#include "ui/SharpPictures.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// The 16x16 picture `icon` gives a device of ratio 2, as tool buttons and
// menus ask for it.
QImage AtRatioTwo(const QIcon& icon)
{
    QImage image = icon.pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    return image;
}

QImage Plain(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    return image;
}

// How many pixels differ between two pictures of one size (all when the sizes differ).
int PixelsDiffering(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return differing;
}

} // namespace

TEST(SharpPictures, WholeRatiosRepeatEachPixelAndAreMadeOncePerRatio)
{
    QImage source(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgb(40 * x, 100 * y, 200));
    const QPixmap picture = QPixmap::fromImage(source);

    const QPixmap doubled = CachedEnlargedFor(picture, 2.0);
    EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
    ASSERT_EQ(doubled.size(), QSize(6, 4));
    const QImage pixels = doubled.toImage();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixels.pixel(x, y), source.pixel(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(CachedEnlargedFor(picture, 2.0).cacheKey(), doubled.cacheKey());

    const QPixmap threeHalves = CachedEnlargedFor(picture, 1.5);
    EXPECT_EQ(threeHalves.devicePixelRatio(), 1.5);
    EXPECT_NE(threeHalves.cacheKey(), doubled.cacheKey());
    EXPECT_EQ(CachedEnlargedFor(picture, 1.5).cacheKey(), threeHalves.cacheKey());
    EXPECT_EQ(CachedEnlargedFor(picture, 1.0).cacheKey(), picture.cacheKey());
}

TEST(SharpPictures, IconsAtRatioTwoAreSharp)
{
    InitIconResources();
    // A Silk picture: its pixels doubled, not blurred.
    const QImage silk = Plain(QPixmap(":/silk/star.png"));
    ASSERT_EQ(silk.size(), QSize(16, 16));
    EXPECT_EQ(PixelsDiffering(AtRatioTwo(IconListImage(2)),
                              silk.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)),
              0);
    // A game badge: the one drawn at 32 pixels.
    EXPECT_EQ(PixelsDiffering(AtRatioTwo(GameBadge(GAME_Q3)), Plain(GameBadge(GAME_Q3).pixmap(QSize(32, 32), 1.0))), 0);
}
