// The games' pictures tell the nine games apart, and the lists show them.
#include "core/GameTable.h"
#include "ui/GameBadge.h"
#include "ui/IconList.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

QImage Picture(const QIcon& icon, int side)
{
    // At ratio 1 whatever the screen: the picture of that many pixels.
    return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(GameBadge, EveryGameHasItsOwnPictureWhereverGamesAreShown)
{
    for (int side : {16, 32}) {
        std::vector<QImage> badges;
        for (int game = 0; game < MAX_GAMES; ++game) {
            const QImage badge = Picture(GameBadge(game), side);
            ASSERT_EQ(badge.size(), QSize(side, side)) << game;
            // The icon list hands out the badge at the game's position.
            EXPECT_EQ(Picture(IconListImage(GameIconIndex(game)), side), badge) << game;
            for (int other = 0; other < game; ++other)
                EXPECT_NE(badge, badges[static_cast<size_t>(other)]) << game << " vs " << other << " at " << side;
            badges.push_back(badge);
        }
    }
    EXPECT_TRUE(GameBadge(-1).isNull());
    EXPECT_TRUE(GameBadge(MAX_GAMES).isNull());
}

TEST(GameBadge, LargerSizesAreDrawnNotEnlarged)
{
    // An enlarged small picture is blurred on a 2x screen.
    for (int game = 0; game < MAX_GAMES; ++game) {
        const QImage small = Picture(GameBadge(game), 16);
        const QImage large = Picture(GameBadge(game), 32);
        EXPECT_NE(large, small.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)) << game;
        EXPECT_NE(large, small.scaled(32, 32)) << game;
    }
}
