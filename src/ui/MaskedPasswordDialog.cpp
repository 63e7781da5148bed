/*
 * Edits one 40-byte field of a server record in a masked box. Rcon and Private describe the two
 * uses, and the member pointer in their Ask picks the field. The constructor binds m_stored to
 * that field inside the caller's record, and Accept writes through it, so the record must stay in
 * place for as long as the dialog lives.
 */
#include "ui/MaskedPasswordDialog.h"

#include "core/Text.h"
#include "ui/DialogPlacement.h"
#include "ui/ShownText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The record holds 40 bytes; the dialog takes at most 38 characters.
constexpr int kPasswordMax = 38;

} // namespace

MaskedPasswordDialog::Ask MaskedPasswordDialog::Rcon(const SERVER_INFO& record)
{
    // The name with its colour codes: it is what the server calls itself.
    return {ShownText(FieldText(record.szServerName)), "RCON Password:", "1069", true, true,
            &SERVER_INFO::szRconPassword};
}

MaskedPasswordDialog::Ask MaskedPasswordDialog::Private()
{
    return {"Server Private Password", "Set server private password:", "1004", false, false,
            &SERVER_INFO::szPrivatePassword};
}

MaskedPasswordDialog::MaskedPasswordDialog(const Ask& ask, SERVER_INFO& record, QWidget* owner)
    : QDialog(owner), m_stored(record.*ask.field)
{
    setWindowTitle(ask.title);
    auto* layout = new QVBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(ask.fieldId);
    m_field->setEchoMode(QLineEdit::Password);
    // Set before the text, so a longer stored value is cut to the limit as well.
    m_field->setMaxLength(kPasswordMax);
    m_field->setText(QString::fromUtf8(FieldText(m_stored)));
    if (ask.storedSelected)
        m_field->selectAll();
    else
        m_field->setCursorPosition(m_field->text().size());
    auto* prompt = new QLabel(ask.prompt, this);
    if (ask.promptBeside) {
        auto* row = new QHBoxLayout;
        row->addWidget(prompt);
        row->addWidget(m_field);
        layout->addLayout(row);
    } else {
        layout->addWidget(prompt);
        layout->addWidget(m_field);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &MaskedPasswordDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    CenterOnScreen(this);
    m_field->setFocus();
}

void MaskedPasswordDialog::Accept()
{
    // The box counts characters and the field counts bytes: 38 times "é" is 76 bytes of UTF-8, so
    // the box's limit alone does not make a text fit.
    CopyUtf8Text(m_stored, m_field->text().toUtf8().toStdString());
    accept();
}
