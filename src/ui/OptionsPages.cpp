/*
 * Builds one page of the options and moves its values between widgets and the working copies. The
 * constructor picks a Build method by item number, and Store uses the same number to read back the
 * widgets that method made. Edits land in the copies the page was given, not in the live settings,
 * so leaving them unused is enough to cancel. Small helpers give the widgets their numbers, limits
 * and first values.
 */
#include "ui/OptionsPages.h"

#include "core/Text.h"
#include "storage/OptionsFields.h"
#include "storage/SettingsFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Used both as a filter in the file dialog and as the one chosen at first; the two must be the
// same string to match.
const char* const kAllFiles = "All (*)";

// Text fields of the settings hold at most this many characters.
constexpr int kTextFieldMax = 259;

// The length comes from the view, so the bytes need no zero after them.
QString Text(std::string_view field)
{
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

// Takes the field as an array, not a pointer, so the copy knows its size N. A plain char pointer
// will not compile here.
template <size_t N>
void StoreText(char (&field)[N], const QLineEdit* edit)
{
    CopyUtf8Text(field, edit->text().toUtf8().toStdString());
}

// The settings keep their switches as numbers, so a tick is stored as 1 and an empty box as 0.
int32_t Ticked(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

// Makes the number the widget's object name, by which it can be found, and returns the widget with
// its own type, so the call can wrap a `new`.
template <typename Widget>
Widget* Numbered(Widget* widget, int number)
{
    widget->setObjectName(QString::number(number));
    return widget;
}

QCheckBox* CheckBox(QWidget* parent, int number, const QString& text, int32_t value)
{
    auto* box = Numbered(new QCheckBox(text, parent), number);
    box->setChecked(value != 0);
    return box;
}

// The limit is set before the text, so a value that is too long is cut when shown, and Store would
// then write back the cut text.
QLineEdit* Edit(QWidget* parent, int number, const QString& text, int maxLength = kTextFieldMax)
{
    auto* edit = Numbered(new QLineEdit(parent), number);
    edit->setMaxLength(maxLength);
    edit->setText(text);
    edit->setCursorPosition(0); // long paths show their beginning
    return edit;
}

QPushButton* BrowseButton(QWidget* parent, int number)
{
    auto* button = Numbered(new QPushButton("...", parent), number);
    button->setFixedWidth(28);
    return button;
}

// Puts a field and its button side by side as one widget, which a form row can take. The layout
// makes both of them children of the new row, whatever parent they were created with.
QWidget* Row(QWidget* parent, QWidget* field, QWidget* button)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(button);
    return row;
}

} // namespace

// The page keeps a reference to the copies, which must outlive it. The item is fixed for the
// page's life, and just that item's widgets are made, so the members of other pages must not be
// used. A number without a case of its own is taken as a game.
OptionsPage::OptionsPage(int item, OptionsWorkingCopies& copies, QWidget* parent)
    : QWidget(parent), m_item(item), m_copies(copies)
{
    switch (item) {
    case OPTIONS_GENERAL:
        BuildGeneral();
        break;
    case OPTIONS_MINIMIZER:
        BuildMinimizer();
        break;
    case OPTIONS_COMPANION:
        BuildCompanion();
        break;
    case OPTIONS_TRANSPARENCY:
        BuildTransparency();
        break;
    case OPTIONS_NETWORK:
        BuildNetwork();
        break;
    default:
        BuildGame();
        break;
    }
}

void OptionsPage::BuildGeneral()
{
    const APP_SETTINGS& s = m_copies.settings;
    auto* layout = new QVBoxLayout(this);
    m_autoStart = CheckBox(this, 1008, "Auto Start on boot up.", s.AutoStart);
    m_shortCountryName = CheckBox(this, 1073, "Use short country name.", s.ShortCountryNameEnable);
    layout->addWidget(m_autoStart);
    layout->addWidget(m_shortCountryName);
    auto* chat = new QGroupBox("mIRC", this);
    auto* chatLayout = new QVBoxLayout(chat);
    m_notifyChat = CheckBox(chat, 1059, "Notify mIRC when joining servers (experimental)", s.mIRCEnable);
    chatLayout->addWidget(m_notifyChat);
    layout->addWidget(chat);
    layout->addStretch();
}

void OptionsPage::BuildMinimizer()
{
    const APP_SETTINGS& s = m_copies.settings;
    auto* layout = new QVBoxLayout(this);
    m_minimizeEnable = CheckBox(this, 1009, "Enable minimize", s.MinimizeEnable);
    m_restoreDisplay = CheckBox(this, 1049, "Enable display resolution restore on game minimized.",
                                s.RestoreDisplayMode);
    layout->addWidget(m_minimizeEnable);
    layout->addWidget(m_restoreDisplay);

    auto* keyRow = new QHBoxLayout;
    m_modKey = Numbered(new QComboBox(this), 1017);
    // The order matters: ModKeyEntry turns the stored key into a position in this list, and
    // ModKeyForEntry turns the position back in Store.
    m_modKey->addItems({"ALT", "CONTROL", "SHIFT"});
    m_modKey->setCurrentIndex(ModKeyEntry(s.ModKey));
    // A key of 0 means none is set and gives an empty box, where QChar(0) would put a null
    // character in it. The box takes one character.
    m_minimizeKey = Edit(this, 1018, s.MinimizeKey ? QString(QChar(s.MinimizeKey)) : QString(), 1);
    m_minimizeKey->setFixedWidth(32);
    keyRow->addWidget(m_modKey);
    keyRow->addWidget(new QLabel("+", this));
    keyRow->addWidget(m_minimizeKey);
    keyRow->addStretch();
    layout->addLayout(keyRow);

    auto* form = new QFormLayout;
    m_windowNames = Edit(this, 1047, Text(FieldText(s.WindowNames)));
    form->addRow("Window name:", m_windowNames);
    layout->addLayout(form);
    layout->addStretch();
}

void OptionsPage::BuildCompanion()
{
    const APP_SETTINGS& s = m_copies.settings;
    auto* layout = new QVBoxLayout(this);
    m_companionActive = CheckBox(this, 1048, "Active", s.OptionalExeEnable);
    layout->addWidget(m_companionActive);

    auto* form = new QFormLayout;
    m_companionPath = Edit(this, 1022, Text(FieldText(s.OptionalExePath)));
    QPushButton* browse = BrowseButton(this, 1024);
    // The button passes the field to the shared file dialog, which writes the choice into the box.
    // The working copy changes later, in Store.
    connect(browse, &QPushButton::clicked, this,
            [this] { BrowseForExecutable(m_companionPath, "External exe (*.exe)"); });
    form->addRow("Exe file", Row(this, m_companionPath, browse));
    m_companionCmd = Edit(this, 1023, Text(FieldText(s.OptionalExeCmd)));
    form->addRow("Command", m_companionCmd);
    m_companionWindow = Edit(this, 1042, Text(FieldText(s.OptionalExeWindowName)));
    form->addRow("Window Name", m_companionWindow);
    layout->addLayout(form);

    // Shown for what they would do; nothing acts on them.
    for (auto [number, text] : {std::pair{1039, "Minimize during start up"}, std::pair{1040, "Auto close"}}) {
        // Made without a member to hold them, always unticked and disabled, so Store has nothing
        // to read from them.
        QCheckBox* box = CheckBox(this, number, text, 0);
        box->setEnabled(false);
        layout->addWidget(box);
    }
    layout->addStretch();
}

void OptionsPage::BuildTransparency()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Max", this));
    m_transparency = Numbered(new QSlider(Qt::Vertical, this), 1003);
    // The range comes before the value, because the slider pulls a value into its range: a stored
    // 10 would show as 30. The upper end, 100, also fits the int8_t that Store writes.
    m_transparency->setRange(30, 100);
    // The least opacity (most see-through) sits under "Max" at the top, and
    // Up moves toward it, as the labels read.
    m_transparency->setInvertedAppearance(true);
    m_transparency->setInvertedControls(true);
    m_transparency->setValue(m_copies.settings.Transparancy);
    // Connected after the first value is set, so opening the page sends no preview. The signal is
    // passed straight on, with the slider's value as the percentage.
    connect(m_transparency, &QSlider::valueChanged, this, &OptionsPage::TransparencyPreview);
    layout->addWidget(m_transparency, 1);
    layout->addWidget(new QLabel("No trans", this));
}

// Lays out the thread slider on the left and the timeout, pause and engine groups on the right.
// The thread count goes into the copies as the slider moves; the other values wait for Store.
void OptionsPage::BuildNetwork()
{
    APP_SETTINGS& s = m_copies.settings;
    auto* layout = new QHBoxLayout(this);

    auto* threads = new QVBoxLayout;
    threads->addWidget(new QLabel("Threads", this));
    m_threads = Numbered(new QSlider(Qt::Vertical, this), 1061);
    m_threads->setRange(1, 255);
    m_threads->setValue(s.MaxScanThreads);
    // Shows the slider's value, not the stored one, as the slider may have adjusted it: a stored
    // 300 becomes 255 and the label says 255.
    m_threadCount = Numbered(new QLabel(QString::number(m_threads->value()), this), 32897);
    // Keeps label and working copy in step with the slider. The live settings are not touched
    // here.
    connect(m_threads, &QSlider::valueChanged, this, [this](int value) {
        m_threadCount->setText(QString::number(value));
        m_copies.settings.MaxScanThreads = value;
    });
    threads->addWidget(m_threads, 1);
    threads->addWidget(m_threadCount);
    layout->addLayout(threads);

    auto* timeoutGroup = new QGroupBox("Socket timeout settings", this);
    auto* timeoutRow = new QHBoxLayout(timeoutGroup);
    // The timeout is shown through SocketTimeoutText and read back through StoreSocketTimeout; the
    // two must agree on the form of the text.
    m_timeout = Edit(timeoutGroup, 1020, QString::fromStdString(SocketTimeoutText(s)));
    timeoutRow->addWidget(m_timeout);
    timeoutRow->addWidget(new QLabel("ms", timeoutGroup));
    // The scan's rest after each server, so a slow line is not flooded.
    auto* pauseGroup = new QGroupBox("Pause between servers", this);
    auto* pauseRow = new QHBoxLayout(pauseGroup);
    m_scanPause = new QSpinBox(pauseGroup);
    m_scanPause->setObjectName("scanPause");
    // Without a range of its own a spin box stops at 99, so the range has to be set before the
    // stored value. The same order is kept for the two boxes below.
    m_scanPause->setRange(0, MAX_SCAN_PAUSE_MS);
    m_scanPause->setValue(s.ScanPause);
    pauseRow->addWidget(m_scanPause);
    pauseRow->addWidget(new QLabel("ms", pauseGroup));
    // The in-flight engine's pacing; threads and pause above serve the worker threads.
    auto* engineGroup = new QGroupBox("Scan engine", this);
    auto* engineForm = new QFormLayout(engineGroup);
    m_scanEngine = new QComboBox(engineGroup);
    m_scanEngine->setObjectName("scanEngine");
    m_scanEngine->addItems({"Worker threads", "In flight"});
    // A stored value other than 0 shows as "In flight". Store writes the position back, so a
    // stored 5 comes out as 1.
    m_scanEngine->setCurrentIndex(s.ScanEngine == 0 ? 0 : 1);
    engineForm->addRow("Engine", m_scanEngine);
    m_scanInFlight = new QSpinBox(engineGroup);
    m_scanInFlight->setObjectName("scanInFlight");
    m_scanInFlight->setRange(MIN_SCAN_IN_FLIGHT, MAX_SCAN_IN_FLIGHT);
    m_scanInFlight->setValue(s.ScanInFlight);
    engineForm->addRow("Queries in flight", m_scanInFlight);
    m_scanRate = new QSpinBox(engineGroup);
    m_scanRate->setObjectName("scanRate");
    m_scanRate->setRange(MIN_SCAN_RATE, MAX_SCAN_RATE);
    m_scanRate->setValue(s.ScanRate);
    engineForm->addRow("Requests per second", m_scanRate);
    auto* right = new QVBoxLayout;
    right->addWidget(timeoutGroup);
    right->addWidget(pauseGroup);
    right->addWidget(engineGroup);
    right->addStretch();
    // The stretch gives the spare width to the groups and leaves the slider column narrow.
    layout->addLayout(right, 1);
}

// One form serves the different games: Game() gives the entry of the working copy that belongs to
// this page, and its name goes into the group's title.
void OptionsPage::BuildGame()
{
    const GAME_INFO& game = Game();
    auto* layout = new QVBoxLayout(this);
    auto* group = Numbered(new QGroupBox(QString("Executable path for %1").arg(Text(FieldText(game.GameName))), this), 1050);
    auto* form = new QFormLayout(group);
    m_gameActive = CheckBox(group, 1053, "Active game", game.Active);
    form->addRow(m_gameActive);
    m_gamePath = Edit(group, 1014, Text(FieldText(game.Path)));
    QPushButton* browse = BrowseButton(group, 1015);
    connect(browse, &QPushButton::clicked, this, [this] { BrowseForExecutable(m_gamePath, "ET exe (*.exe)"); });
    form->addRow("Executable", Row(group, m_gamePath, browse));
    // Where the installed game was found (Wine, PATH, Flatpak), so a filled-in
    // path explains itself.
    const std::string foundAt = GameFoundAt(m_item - OPTIONS_FIRST_GAME);
    // An empty answer means the game was not found, which the label says in words. This is for
    // information: the label has no member, and Store does not read it.
    auto* found = new QLabel(foundAt.empty() ? QString("Not found installed") : Text(foundAt), group);
    found->setObjectName("gameFoundAt");
    form->addRow("Found", found);
    m_gameCmd = Edit(group, 1066, Text(FieldText(game.Cmd)));
    form->addRow("Command", m_gameCmd);
    m_masterServer = Edit(group, 1006, Text(FieldText(game.MasterServer)));
    form->addRow("Master server", m_masterServer);
    // Port and protocol are edited as plain text and turned back into numbers in Store.
    m_masterPort = Edit(group, 1007, QString::number(game.MasterServerPort));
    form->addRow("Port", m_masterPort);
    m_protocol = Edit(group, 1013, QString::number(game.Protocol));
    form->addRow("Protocol", m_protocol);
    layout->addWidget(group);
    layout->addStretch();
}

// Lets the user pick a program and puts its path into `field`. Both the companion page and the
// game pages use it, with a Windows filter of their own.
void OptionsPage::BrowseForExecutable(QLineEdit* field, const QString& exeFilter)
{
    // "All" comes first and is chosen: native programs have no extension,
    // and the Windows filter stays one click away for games under Wine.
    QString selected = kAllFiles;
    // The dialog opens in the folder of the path now in the box: "/opt/game/run" starts it in
    // "/opt/game".
    const QString start = QFileInfo(field->text()).path();
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), start, QString(kAllFiles) + ";;" + exeFilter, &selected);
    // Cancelling returns an empty name, and then the box keeps its text.
    if (!file.isEmpty())
        field->setText(file.left(kTextFieldMax));
}

// Writes the shown page's widgets into the working copies and leaves the settings of other pages
// as they are. The dialog calls it before it changes the page and on OK, so edits survive a move
// through the tree. The cases must match those of the constructor, since other widgets do not
// exist.
void OptionsPage::Store()
{
    APP_SETTINGS& s = m_copies.settings;
    switch (m_item) {
    case OPTIONS_GENERAL:
        s.AutoStart = Ticked(m_autoStart);
        s.ShortCountryNameEnable = Ticked(m_shortCountryName);
        s.mIRCEnable = Ticked(m_notifyChat);
        break;
    case OPTIONS_MINIMIZER:
        // The present key is passed in along with the list position, so it is read before the
        // result replaces it.
        s.ModKey = ModKeyForEntry(m_modKey->currentIndex(), s.ModKey);
        s.MinimizeEnable = Ticked(m_minimizeEnable);
        s.MinimizeKey = MinimizeKeyFromText(m_minimizeKey->text().toStdString());
        s.RestoreDisplayMode = Ticked(m_restoreDisplay);
        StoreText(s.WindowNames, m_windowNames);
        break;
    case OPTIONS_COMPANION:
        s.OptionalExeEnable = Ticked(m_companionActive);
        StoreText(s.OptionalExePath, m_companionPath);
        StoreText(s.OptionalExeCmd, m_companionCmd);
        StoreText(s.OptionalExeWindowName, m_companionWindow);
        break;
    case OPTIONS_TRANSPARENCY:
        // The cast loses nothing, as the slider stays between 30 and 100 and int8_t reaches 127.
        s.Transparancy = static_cast<int8_t>(m_transparency->value());
        break;
    case OPTIONS_NETWORK:
        StoreSocketTimeout(m_timeout->text().toStdString(), s);
        s.MaxScanThreads = m_threads->value();
        s.ScanPause = m_scanPause->value();
        // The position in the list is the stored value: 0 for worker threads, 1 for in flight.
        // Changing the order of the entries would change what saved settings mean.
        s.ScanEngine = m_scanEngine->currentIndex();
        s.ScanInFlight = m_scanInFlight->value();
        s.ScanRate = m_scanRate->value();
        break;
    default: {
        // Writes to the copy's entry for this game. The dialog carries the edited fields over to
        // the live table on OK, so a new field here needs a line in its CopyBack too.
        GAME_INFO& game = Game();
        game.Active = Ticked(m_gameActive);
        StoreText(game.Path, m_gamePath);
        StoreText(game.Cmd, m_gameCmd);
        StoreText(game.MasterServer, m_masterServer);
        game.MasterServerPort = ReadDecimalText(m_masterPort->text().toStdString(), 9);
        game.Protocol = ReadDecimalText(m_protocol->text().toStdString(), 9);
        break;
    }
    }
}
