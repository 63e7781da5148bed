#pragma once
// "Server Private Password": edits one server record's private password,
// masked. OK stores up to 38 characters; Cancel leaves the record alone.
#include "core/ServerInfo.h"

#include <QDialog>

class QLineEdit;

class PrivatePasswordDialog : public QDialog {
    Q_OBJECT
public:
    PrivatePasswordDialog(SERVER_INFO& record, QWidget* owner);

    QLineEdit* Field() const { return m_field; }

private:
    void Accept();

    SERVER_INFO& m_record;
    QLineEdit* m_field;
};
