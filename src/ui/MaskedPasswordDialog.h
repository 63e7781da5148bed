#pragma once
// Asks for one of a server record's passwords, masked: the RCON password and
// the private password. OK stores up to 38 characters into the record's
// field; Cancel leaves it.
#include "core/ServerInfo.h"

#include <QDialog>
#include <QString>

class QLineEdit;

class MaskedPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // Which password, and how the dialog asks for it.
    struct Ask {
        QString title;
        QString prompt;
        const char* fieldId;      // the edit box's object name
        bool promptBeside;        // the prompt left of the box, else above it
        bool storedSelected;      // typing replaces the stored password, else the caret follows it
        char (SERVER_INFO::*field)[40];
    };
    static Ask Rcon(const SERVER_INFO& record);
    static Ask Private();

    MaskedPasswordDialog(const Ask& ask, SERVER_INFO& record, QWidget* owner);

    QLineEdit* Field() const { return m_field; }

private:
    void Accept();

    char (&m_stored)[40];
    QLineEdit* m_field;
};
