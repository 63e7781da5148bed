#pragma once
// Draws the two cells the server list paints itself: the players bar with
// its text split white over the fill and black beside it, and the country
// flag before the country text.
#include <QStyledItemDelegate>

class ServerListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
