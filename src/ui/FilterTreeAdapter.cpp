/*
 * Carries out the model's calls on a QTreeWidget. A TreeHandle is a QTreeWidgetItem pointer
 * without its type, which Item() casts back. The setters ignore a null handle, while InsertItem()
 * takes one to mean the top level.
 */
#include "ui/FilterTreeAdapter.h"

#include "ui/IconList.h"

#include <QTreeWidget>

namespace {

// The highlighted game node reads like a selection that lost the focus.
const QColor kHighlight(202, 221, 250);

} // namespace

TreeHandle FilterTreeAdapter::InsertItem(TreeHandle parent, const std::string& label, int image,
                                         int itemData)
{
    auto* item = parent ? new QTreeWidgetItem(Item(parent)) : new QTreeWidgetItem(m_tree);
    item->setText(0, QString::fromLatin1(label.c_str()));
    item->setIcon(0, IconListImage(image));
    item->setData(0, Qt::UserRole, itemData);
    // The view opens a label editor only on an item with this flag, so EditLabel() depends on it.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

void FilterTreeAdapter::DeleteAllItems()
{
    // Deletes the items, so handles given out earlier must not be used afterwards.
    m_tree->clear();
}

void FilterTreeAdapter::SetItemText(TreeHandle item, const std::string& text)
{
    if (item)
        Item(item)->setText(0, QString::fromLatin1(text.c_str()));
}

void FilterTreeAdapter::SetItemBold(TreeHandle item, bool bold)
{
    if (!item)
        return;
    QFont font = Item(item)->font(0);
    font.setBold(bold);
    Item(item)->setFont(0, font);
}

void FilterTreeAdapter::SetItemImage(TreeHandle item, int image)
{
    if (item)
        Item(item)->setIcon(0, IconListImage(image));
}

void FilterTreeAdapter::SetItemHighlighted(TreeHandle item, bool highlighted)
{
    // An empty brush gives the item its normal background back.
    if (item)
        Item(item)->setBackground(0, highlighted ? QBrush(kHighlight) : QBrush());
}

void FilterTreeAdapter::ExpandItem(TreeHandle item)
{
    if (item)
        Item(item)->setExpanded(true);
}

TreeHandle FilterTreeAdapter::SelectedItem()
{
    return m_tree->currentItem();
}

void FilterTreeAdapter::ClearSelection()
{
    m_tree->clearSelection();
    // SelectedItem() reports the current item, which clearSelection() leaves in place, so it is
    // reset too.
    m_tree->setCurrentItem(nullptr);
}

void FilterTreeAdapter::EditLabel(TreeHandle item)
{
    if (!item)
        return;
    // Set before the editor opens, so code that runs during the opening already sees Editing() as
    // true.
    m_editing = true;
    m_tree->editItem(Item(item), 0);
}

void FilterTreeAdapter::FocusTree()
{
    m_tree->setFocus();
}
