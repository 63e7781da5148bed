#pragma once
// The buddy dialog, to add a buddy or to edit one: the nickname and the two
// exact-match boxes. OK stores them; Cancel changes nothing.
#include <QDialog>

class QCheckBox;
class QLineEdit;

class BuddyDialog : public QDialog {
    Q_OBJECT
public:
    // Edits buddy `id`, or adds one when `id` is -1 (or names no buddy).
    BuddyDialog(int id, QWidget* owner);
    void setVisible(bool visible) override;

private:
    void Accept();

    int m_id;
    QLineEdit* m_name;
    QCheckBox* m_exact;
    QCheckBox* m_exactColor;
};
