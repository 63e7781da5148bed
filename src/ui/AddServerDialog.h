#pragma once
// Dialog 102 "Add server": one "IP:Port" field; OK adds the address to the
// current game's favourites and queries it.
#include <QDialog>

class QLineEdit;

class AddServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddServerDialog(QWidget* parent = nullptr);
    QLineEdit* Field() const { return m_field; }
    // Whether OK added the typed address (not after Cancel, nor a bad address).
    bool Added() const { return m_added; }

private:
    void Accept();
    QLineEdit* m_field = nullptr;
    bool m_added = false;
};
