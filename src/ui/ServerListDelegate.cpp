/*
 * Paints one cell per call from what the model answers for its own roles. A bar percent of 0 or
 * more leads to PaintBar; otherwise a flag index of 0 or more leads to the flag with its text, and
 * a cell with neither goes to the stock delegate. The delegate keeps no state between calls, so a
 * changed cell needs only a repaint.
 */
#include "ui/ServerListDelegate.h"

#include "browse/ListColours.h"
#include "ui/IconList.h"
#include "ui/ServerListModel.h"

#include <QApplication>
#include <QPainter>

namespace {

void PaintBar(QPainter* painter, const QRect& cell, double percent, const QString& text)
{
    // Two pixels stay free on every side: a 100 by 20 cell gives a 96 by 16 bar.
    const QRect bar = cell.adjusted(2, 2, -2, -2);
    painter->setPen(QColor(120, 120, 120));
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height,
    // so the -1 keeps the frame inside the bar.
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
    const int filled = PlayersBarFilledWidth(bar.width(), percent);
    for (int i = 0; i < filled; ++i) {
        const LIST_COLOUR c = PlayersBarColumnColour(i);
        painter->setPen(QColor(c.r, c.g, c.b));
        painter->drawLine(bar.left() + 1 + i, bar.top() + 1, bar.left() + 1 + i, bar.bottom() - 1);
    }
    // The text is white over the filled part and black over the rest; it
    // starts at the left so the player count stays readable in a narrow column.
    const QRect fill(bar.left() + 1, bar.top(), filled, bar.height());
    const QRect textRect = bar.adjusted(3, 0, 0, 0);
    const int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    painter->save();
    painter->setClipRect(fill);
    painter->setPen(Qt::white);
    painter->drawText(textRect, alignment, text);
    painter->restore();
    painter->save();
    painter->setClipRegion(QRegion(bar).subtracted(QRegion(fill)));
    painter->setPen(Qt::black);
    painter->drawText(textRect, alignment, text);
    painter->restore();
}

} // namespace

void ServerListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const double percent = index.data(SERVER_ROLE_BAR_PERCENT).toDouble();
    const QVariant flag = index.data(SERVER_ROLE_FLAG);
    // A percent of 0 still gets a bar; only a negative one means none. The flag's validity is
    // tested apart because an invalid variant converts to 0, which would count as a flag.
    if (percent < 0 && (!flag.isValid() || flag.toInt() < 0)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background and selection as for any cell, then our own content.
    QStyleOptionViewItem base(option);
    // Puts the model's background into `base`, where the panel primitive finds it; that primitive
    // draws no text.
    initStyleOption(&base, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, widget);

    if (percent >= 0) {
        PaintBar(painter, option.rect, percent, index.data(SERVER_ROLE_BAR_TEXT).toString());
        return;
    }
    // Made for the screen's pixel ratio once, then drawn pixel for pixel.
    const QPixmap picture = CountryFlag(flag.toInt(), painter->device()->devicePixelRatio());
    QRect textRect = option.rect.adjusted(2, 0, 0, 0);
    if (!picture.isNull()) {
        // With the cell's left edge at 0 the picture covers x 2 to 19, as right() is the last
        // column inside, and the text starts at 23. Without a picture it starts at 2.
        const QRect place(option.rect.left() + 2, option.rect.center().y() - 6, 18, 12);
        painter->drawPixmap(place.topLeft(), picture);
        textRect.setLeft(place.right() + 4);
    }
    if (option.state & QStyle::State_Selected) {
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                   : QPalette::Inactive;
        painter->setPen(option.palette.color(group, QPalette::HighlightedText));
    } else {
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    }
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
}
