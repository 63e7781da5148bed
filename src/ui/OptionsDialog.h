#pragma once
// The options dialog ("Configuration"): a page tree on the left, one page at
// a time on the right, all edits made on working copies of the settings and
// the game table until OK.
#include "ui/OptionsPages.h"

#include <QDialog>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget* parent);
    ~OptionsDialog() override;

    // Shows the page of the tree's selected item (General when none).
    void ShowOptionsPage();
    // Copies the shown page's controls into the working copies.
    void StoreOptionsPage();

    QTreeWidget* PageTree() const { return m_tree; }
    OptionsPage* ShownPage() const { return m_page; }
    const OptionsWorkingCopies& WorkingCopies() const { return *m_copies; }

    // The dialog's buttons.
    void Ok();
    void SetDefault();

private:
    void FillPageTree();
    void OnPageItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void CopyLiveSettings();
    void ApplyHotkey() const;
    void CopyBack() const;

    QTreeWidget* m_tree = nullptr;
    OptionsPage* m_page = nullptr;
    int m_shownItem = -1;
    std::unique_ptr<OptionsWorkingCopies> m_copies;
};
