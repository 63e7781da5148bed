#pragma once
// Draws the filter tree's selected item while the tree lacks the keyboard
// focus in the program's pale blue with black text, so the last clicked item
// stays readable and looks like the highlighted game node.
#include <QStyledItemDelegate>

class FilterTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The option an item is drawn with: a selected item of an unfocused tree
    // loses the system's selection look for the pale blue one.
    QStyleOptionViewItem DrawingOption(const QStyleOptionViewItem& option, const QModelIndex& index,
                                       bool treeHasFocus) const;
};
