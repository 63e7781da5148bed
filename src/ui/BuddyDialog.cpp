/*
 * Runs the form behind adding and editing a buddy, with the fields themselves holding the input
 * until OK. The constructor looks the id up once and fills the fields from that copy, so nothing
 * in the list changes while the user types. Accept then reads the fields back and uses m_id to
 * choose between changing that entry and adding a new one.
 */
#include "ui/BuddyDialog.h"

#include "buddies/BuddyList.h"
#include "ui/DialogPlacement.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Nicknames are kept as the games send them, one byte per character.
constexpr int kNameMax = 98;

} // namespace

BuddyDialog::BuddyDialog(int id, QWidget* owner) : QDialog(owner), m_id(id)
{
    // An id that names no buddy leaves this empty, and m_id then falls to -1, so the title, the
    // blank fields and Accept all agree on adding.
    const std::optional<BUDDY_INFO> editing = BuddyById(id);
    if (!editing)
        m_id = -1;
    setWindowTitle(editing ? "Edit buddy..." : "Add buddy...");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Nickname", this), 0, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName("1050");
    m_name->setMaxLength(kNameMax);
    layout->addWidget(m_name, 0, 1);
    m_exact = new QCheckBox("Exact Match", this);
    m_exact->setObjectName("1044");
    layout->addWidget(m_exact, 1, 1);
    m_exactColor = new QCheckBox("Exact match with color codes", this);
    m_exactColor->setObjectName("1045");
    layout->addWidget(m_exactColor, 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &BuddyDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 3, 0, 1, 2);

    if (editing) {
        m_name->setText(QString::fromLatin1(editing->szName));
        m_name->setCursorPosition(m_name->text().size());
        m_exact->setChecked(editing->bExactMatch != 0);
        m_exactColor->setChecked(editing->bExactMatchColor != 0);
    }
    CenterOnScreen(this);
    m_name->setFocus();
}

void BuddyDialog::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Showing gives the field the focus as a Tab would, which selects its
    // text; the nickname is edited from its end instead.
    if (visible) {
        m_name->deselect();
        m_name->setCursorPosition(m_name->text().size());
    }
}

void BuddyDialog::Accept()
{
    // Latin-1 gives the one byte per character that the list keeps, so 98 characters typed become
    // at most 98 bytes; a character outside Latin-1 does not survive the conversion.
    const std::string name = m_name->text().left(kNameMax).toLatin1().toStdString();
    if (m_id >= 0)
        EditBuddy(m_id, name, m_exact->isChecked(), m_exactColor->isChecked());
    else
        AddBuddy(name, nullptr, m_exact->isChecked(), m_exactColor->isChecked());
    accept();
}
