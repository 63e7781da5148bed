#pragma once
// Draws the filter tree's selected item while the tree lacks the keyboard
// focus in the program's pale blue with black text, so the last clicked item
// stays readable and looks like the highlighted game node.
#include <QStyledItemDelegate>

#include <functional>

class FilterTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Told whenever a label editor opens, whoever opened it: the program, a
    // click on the selected label, or F2.
    void OnEditorOpened(std::function<void()> opened) { m_opened = std::move(opened); }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The option an item is drawn with: a selected item of an unfocused tree
    // loses the system's selection look for the pale blue one.
    QStyleOptionViewItem DrawingOption(const QStyleOptionViewItem& option, const QModelIndex& index,
                                       bool treeHasFocus) const;

private:
    std::function<void()> m_opened;
};
