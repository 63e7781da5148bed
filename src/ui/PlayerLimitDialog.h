#pragma once
// "Minimum & Maximum Players": the number a server's player count must reach
// (kind 0) or must not pass (kind 1). The number is stored and shown on the
// filter tree's item; it filters from the next click on that item.
#include <QDialog>

class QLineEdit;

inline constexpr int PLAYER_LIMIT_MINIMUM = 0;
inline constexpr int PLAYER_LIMIT_MAXIMUM = 1;

class PlayerLimitDialog : public QDialog {
    Q_OBJECT
public:
    PlayerLimitDialog(QWidget* owner, int kind);

    QLineEdit* Field() const { return m_field; }

private:
    void Accept();

    int m_kind;
    QLineEdit* m_field;
};

// Opens the dialog modally.
void OpenPlayerLimitDialog(QWidget* owner, int kind);
