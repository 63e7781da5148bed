/*
 * Shows a server record's private password in a masked field and writes the edited text back on
 * OK. The dialog works on the caller's record through a reference, so that record must outlive it;
 * nothing is written before Accept.
 */
#include "ui/PrivatePasswordDialog.h"

#include "core/Text.h"
#include "ui/DialogPlacement.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The record holds 40 bytes; the dialog takes at most 38 characters.
constexpr int kPasswordMax = 38;

} // namespace

PrivatePasswordDialog::PrivatePasswordDialog(SERVER_INFO& record, QWidget* owner)
    : QDialog(owner), m_record(record)
{
    setWindowTitle("Server Private Password");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Set server private password:", this));
    m_field = new QLineEdit(this);
    m_field->setObjectName("1004");
    m_field->setEchoMode(QLineEdit::Password);
    // Counts characters, not UTF-8 bytes: 38 times "é" is 76 bytes, so this limit alone does not
    // bound what Accept hands to CopyUtf8Text.
    m_field->setMaxLength(kPasswordMax);
    m_field->setText(QString::fromUtf8(FieldText(record.szPrivatePassword)));
    m_field->setCursorPosition(m_field->text().size());
    layout->addWidget(m_field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PrivatePasswordDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    CenterOnScreen(this);
    m_field->setFocus();
}

void PrivatePasswordDialog::Accept()
{
    CopyUtf8Text(m_record.szPrivatePassword, m_field->text().toUtf8().toStdString());
    accept();
}
