#include "ui/AddServerDialog.h"

#include "commands/AddFavorite.h"
#include "ui/DialogPlacement.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

AddServerDialog::AddServerDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Add server");
    auto* form = new QFormLayout(this);
    m_field = new QLineEdit(this);
    m_field->setMaxLength(static_cast<int>(ADD_SERVER_TEXT_MAX));
    form->addRow("IP:Port", m_field);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    buttons->addButton("CANCEL", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &AddServerDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    CenterOnScreen(this);
    m_field->setFocus();
}

void AddServerDialog::Accept()
{
    const int32_t index = AddFavoriteAddress(m_field->text().toStdString(), ADD_SERVER_TEXT_MAX);
    m_added = index >= 0;
    accept(); // closed whether or not the address was taken
    // Asked at once, as the search field's add does, not at the next refresh.
    if (index >= 0)
        RefreshAddedServer(index);
}
