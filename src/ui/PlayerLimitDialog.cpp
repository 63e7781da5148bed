/*
 * Asks for one number and, on OK, writes it both to AppSettings and to the matching item of the
 * filter tree. The kind given to the constructor selects the setting that fills the field and,
 * through m_kind, the one that Accept overwrites, so both must test it the same way. Cancel goes
 * straight to QDialog::reject and changes nothing.
 */
#include "ui/PlayerLimitDialog.h"

#include "browse/FilterToggles.h"
#include "browse/FilterTree.h"
#include "core/SettingsLock.h"
#include "storage/OptionsFields.h"
#include "storage/Settings.h"
#include "ui/DialogPlacement.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <mutex>
#include <shared_mutex>

namespace {

constexpr int kNumberTextMax = 48;

} // namespace

PlayerLimitDialog::PlayerLimitDialog(QWidget* owner, int kind) : QDialog(owner), m_kind(kind)
{
    const bool maximum = kind == PLAYER_LIMIT_MAXIMUM;
    setWindowTitle(maximum ? "Set maximum value" : "Set minimum value");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Please enter a number (0 = ignore):", this));
    m_field = new QLineEdit(this);
    m_field->setObjectName("1060");
    m_field->setMaxLength(kNumberTextMax);
    // Digits only: no sign or space can be typed, while an emptied field still matches.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_field));
    m_field->setText(QString::number(maximum ? AppSettings.NumMaxPlayers : AppSettings.NumMinPlayers));
    m_field->setCursorPosition(m_field->text().size());
    layout->addWidget(m_field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PlayerLimitDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    CenterOnScreen(this);
    m_field->setFocus();
}

void PlayerLimitDialog::Accept()
{
    const int32_t number = ReadDecimalText(m_field->text().toStdString(), kNumberTextMax);
    const bool maximum = m_kind == PLAYER_LIMIT_MAXIMUM;
    {
        // The exclusive lock covers just the assignment; the inner block releases it before the
        // filter tree is touched.
        std::unique_lock lock(SettingsLock());
        (maximum ? AppSettings.NumMaxPlayers : AppSettings.NumMinPlayers) = number;
    }
    SetFilterItemValue(maximum ? FILTER_MAX_PLAYERS : FILTER_MIN_PLAYERS, number);
    accept();
}

void OpenPlayerLimitDialog(QWidget* owner, int kind)
{
    // Accept has already stored the number when exec returns, so its result is not needed.
    PlayerLimitDialog dialog(owner, kind);
    dialog.exec();
}
