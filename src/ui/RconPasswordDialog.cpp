/*
 * Shows a masked field filled with the record's current password and writes the edited text back
 * when OK is pressed. The record is held by reference, so it must outlive the dialog. The old text
 * starts out selected, so typing replaces it.
 */
#include "ui/RconPasswordDialog.h"

#include "core/Text.h"
#include "ui/DialogPlacement.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The record holds 40 bytes; the dialog takes at most 38 characters.
constexpr int kPasswordMax = 38;

} // namespace

RconPasswordDialog::RconPasswordDialog(SERVER_INFO& record, QWidget* owner) : QDialog(owner), m_record(record)
{
    // The raw name, colour codes and all: it is what the server calls itself.
    setWindowTitle(QString::fromLatin1(FieldText(record.szServerName).data(),
                                       static_cast<qsizetype>(FieldText(record.szServerName).size())));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("RCON Password:", this));
    m_field = new QLineEdit(this);
    m_field->setObjectName("1069");
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setMaxLength(kPasswordMax);
    // Set after the length limit, so a longer stored text would be cut to 38 characters here.
    m_field->setText(QString::fromUtf8(FieldText(record.szRconPassword)));
    m_field->selectAll();
    row->addWidget(m_field);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RconPasswordDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    CenterOnScreen(this);
    m_field->setFocus();
}

// The record is written before accept ends the dialog, so a caller waiting in exec finds the new
// password in place.
void RconPasswordDialog::Accept()
{
    CopyUtf8Text(m_record.szRconPassword, m_field->text().toUtf8().toStdString());
    accept();
}
