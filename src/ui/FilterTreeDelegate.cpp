/*
 * Paints items from an option adjusted to the tree's focus. paint() finds out whether the view has
 * the focus, DrawingOption() swaps the colours if it does not, and the style draws the result
 * directly. createEditor() adds only a notification to the base behaviour.
 */
#include "ui/FilterTreeDelegate.h"

#include <QAbstractItemView>

namespace {

const QColor kUnfocusedSelection(202, 221, 250);

} // namespace

QStyleOptionViewItem FilterTreeDelegate::DrawingOption(const QStyleOptionViewItem& option,
                                                       const QModelIndex& index, bool treeHasFocus) const
{
    QStyleOptionViewItem drawn(option);
    // Fills in text, icon and background from the index; it must come first, or it would overwrite
    // the colours set below.
    initStyleOption(&drawn, index);
    if ((drawn.state & QStyle::State_Selected) && !treeHasFocus) {
        // With the flag left on, the style would paint its own selection over the brush.
        drawn.state &= ~QStyle::State_Selected;
        drawn.backgroundBrush = QBrush(kUnfocusedSelection);
        drawn.palette.setColor(QPalette::Text, Qt::black);
    }
    return drawn;
}

QWidget* FilterTreeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    // Called before the editor exists, so the listener knows of the edit from the start.
    if (m_opened)
        m_opened();
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void FilterTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool focused = view && view->hasFocus();
    QStyleOptionViewItem drawn = DrawingOption(option, index, focused);
    // The base class would initialise the option again and undo the change.
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    // Without a widget there is no style to draw with, so the base class paints the item
    // unadjusted.
    if (!style) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &drawn, painter, widget);
}
