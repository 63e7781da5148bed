// The server list's own cell painting: the country cell's text takes the
// highlight-text colour on a selected row, like every other cell.
#include "ui/ServerListDelegate.h"
#include "ui/ServerListModel.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

// How many pixels of the cell have exactly `colour`.
int CountPixels(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

} // namespace

TEST(ServerListDelegate, CountryTextTakesTheHighlightTextColourOnASelectedRow)
{
    const QColor own(200, 0, 0);
    const QColor highlightText(0, 200, 0);
    QStandardItemModel model(1, 1);
    const QModelIndex cell = model.index(0, 0);
    model.setData(cell, "Sweden", Qt::DisplayRole);
    model.setData(cell, own, Qt::ForegroundRole);
    model.setData(cell, -1.0, SERVER_ROLE_BAR_PERCENT);
    model.setData(cell, 200, SERVER_ROLE_FLAG); // no such flag: the text alone

    struct Case {
        bool selected;
        QColor expected;
        QColor absent;
    };
    for (const Case& c : {Case{true, highlightText, own}, Case{false, own, highlightText}}) {
        QImage image(120, 18, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        if (c.selected)
            option.state |= QStyle::State_Selected;
        option.palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
        option.palette.setColor(QPalette::HighlightedText, highlightText);
        QFont font;
        font.setStyleStrategy(QFont::NoAntialias); // whole text pixels in the pen's colour
        option.font = font;
        {
            QPainter painter(&image);
            painter.setFont(font);
            ServerListDelegate delegate;
            delegate.paint(&painter, option, cell);
        }
        EXPECT_GT(CountPixels(image, c.expected), 0) << "selected " << c.selected;
        EXPECT_EQ(CountPixels(image, c.absent), 0) << "selected " << c.selected;
    }
}
