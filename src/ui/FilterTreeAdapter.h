#pragma once
// The filter tree's widget side: a QTreeWidget that shows what the core's
// filter-tree model tells it (items, labels, pictures, highlight).
#include "browse/FilterTree.h"

class QTreeWidget;
class QTreeWidgetItem;

class FilterTreeAdapter : public FilterTreeView {
public:
    explicit FilterTreeAdapter(QTreeWidget* tree) : m_tree(tree) {}

    TreeHandle InsertItem(TreeHandle parent, const std::string& label, int image, int itemData) override;
    void DeleteAllItems() override;
    void SetItemText(TreeHandle item, const std::string& text) override;
    void SetItemBold(TreeHandle item, bool bold) override;
    void SetItemImage(TreeHandle item, int image) override;
    void SetItemHighlighted(TreeHandle item, bool highlighted) override;
    void ExpandItem(TreeHandle item) override;
    TreeHandle SelectedItem() override;
    void ClearSelection() override;
    void EditLabel(TreeHandle item) override;
    void FocusTree() override;

    // True while the label editor is open (its change is the user's text).
    bool Editing() const { return m_editing; }
    void EditingStarted() { m_editing = true; }
    void EditingEnded() { m_editing = false; }

    static QTreeWidgetItem* Item(TreeHandle handle) { return static_cast<QTreeWidgetItem*>(handle); }

private:
    QTreeWidget* m_tree;
    bool m_editing = false;
};
