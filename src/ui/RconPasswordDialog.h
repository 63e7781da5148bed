#pragma once
// "RCON password": asks for a server's remote-console password, masked, with
// the server's raw name as the caption. OK stores up to 38 characters into
// the record; Cancel leaves it.
#include "core/ServerInfo.h"

#include <QDialog>

class QLineEdit;

class RconPasswordDialog : public QDialog {
    Q_OBJECT
public:
    RconPasswordDialog(SERVER_INFO& record, QWidget* owner);

    QLineEdit* Field() const { return m_field; }

private:
    void Accept();

    SERVER_INFO& m_record;
    QLineEdit* m_field;
};
