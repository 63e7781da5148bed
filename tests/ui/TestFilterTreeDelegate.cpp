// The filter tree's selected item keeps a readable pale-blue look while the
// tree has no keyboard focus; with the focus the system's selection is used.
#include "ui/FilterTreeDelegate.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(FilterTreeDelegate, SelectedItemWithoutFocusIsPaleBlueWithBlackText)
{
    QTreeWidget tree;
    auto* delegate = new FilterTreeDelegate(&tree);
    tree.setItemDelegate(delegate);
    auto* item = new QTreeWidgetItem(&tree, QStringList{"Hide full"});
    tree.setCurrentItem(item);
    const QModelIndex index = tree.indexFromItem(item);

    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.state |= QStyle::State_Selected;

    const QStyleOptionViewItem unfocused = delegate->DrawingOption(option, index, false);
    EXPECT_FALSE(unfocused.state & QStyle::State_Selected);
    EXPECT_EQ(unfocused.backgroundBrush.color(), QColor(202, 221, 250));
    EXPECT_EQ(unfocused.palette.color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(unfocused.text, "Hide full");

    const QStyleOptionViewItem focused = delegate->DrawingOption(option, index, true);
    EXPECT_TRUE(focused.state & QStyle::State_Selected);

    option.state &= ~QStyle::State_Selected; // an unselected item is left alone
    EXPECT_NE(delegate->DrawingOption(option, index, false).backgroundBrush.color(), QColor(202, 221, 250));
}
