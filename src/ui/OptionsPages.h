#pragma once
// The pages of the options dialog. Each page is built when it is shown, takes
// its values from the dialog's working copies and writes them back on Store.
// Controls carry their numbers as object names ("1008", ...).
#include "core/GameTable.h"
#include "storage/Settings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

// Item numbers of the dialog's page tree.
inline constexpr int OPTIONS_GENERAL = 0;
inline constexpr int OPTIONS_MINIMIZER = 1;
inline constexpr int OPTIONS_COMPANION = 2;
inline constexpr int OPTIONS_TRANSPARENCY = 3;
inline constexpr int OPTIONS_NETWORK = 4;
inline constexpr int OPTIONS_GAMES = 5;      // a folder; it has no page of its own
inline constexpr int OPTIONS_FIRST_GAME = 6; // 6..14: the game pages, GameIndex = item - 6

// The working copies a page reads and writes.
struct OptionsWorkingCopies {
    APP_SETTINGS settings;
    GAME_INFO games[MAX_GAMES];
};

class OptionsPage : public QWidget {
    Q_OBJECT
public:
    // Builds page `item` (0..4 or a game item) and fills it from `copies`.
    OptionsPage(int item, OptionsWorkingCopies& copies, QWidget* parent);

    int Item() const { return m_item; }
    // Copies the page's controls into the working copies.
    void Store();

signals:
    // The transparency slider moved (a preview; nothing is stored yet).
    void TransparencyPreview(int percent);

private:
    void BuildGeneral();
    void BuildMinimizer();
    void BuildCompanion();
    void BuildTransparency();
    void BuildNetwork();
    void BuildGame();
    void BrowseForExecutable(QLineEdit* field, const QString& exeFilter);

    GAME_INFO& Game() { return m_copies.games[m_item - OPTIONS_FIRST_GAME]; }

    int m_item;
    OptionsWorkingCopies& m_copies;

    QCheckBox* m_autoStart = nullptr;
    QCheckBox* m_shortCountryName = nullptr;
    QCheckBox* m_notifyChat = nullptr;
    QCheckBox* m_minimizeEnable = nullptr;
    QCheckBox* m_restoreDisplay = nullptr;
    QComboBox* m_modKey = nullptr;
    QLineEdit* m_minimizeKey = nullptr;
    QLineEdit* m_windowNames = nullptr;
    QCheckBox* m_companionActive = nullptr;
    QLineEdit* m_companionPath = nullptr;
    QLineEdit* m_companionCmd = nullptr;
    QLineEdit* m_companionWindow = nullptr;
    QSlider* m_transparency = nullptr;
    QSlider* m_threads = nullptr;
    QLabel* m_threadCount = nullptr;
    QLineEdit* m_timeout = nullptr;
    QSpinBox* m_scanPause = nullptr;
    QComboBox* m_scanEngine = nullptr;
    QSpinBox* m_scanInFlight = nullptr;
    QSpinBox* m_scanRate = nullptr;
    QCheckBox* m_gameActive = nullptr;
    QLineEdit* m_gamePath = nullptr;
    QLineEdit* m_gameCmd = nullptr;
    QLineEdit* m_masterServer = nullptr;
    QLineEdit* m_masterPort = nullptr;
    QLineEdit* m_protocol = nullptr;
};
