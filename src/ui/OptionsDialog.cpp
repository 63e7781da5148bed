#include "ui/OptionsDialog.h"

#include "core/MessageBox.h"
#include "core/Paths.h"
#include "app/DesktopSync.h"
#include "core/SettingsLock.h"
#include "ui/DialogPlacement.h"
#include "ui/Fonts.h"
#include "ui/GlobalHotkey.h"
#include "ui/IconList.h"
#include "ui/Transparency.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

// Pages sit here, right of the tree, as in the dialog's template.
constexpr int kPageX = 127;
constexpr int kPageY = 5;
constexpr int kPageWidth = 360;
constexpr int kPageHeight = 280;

struct PageTreeEntry {
    const char* label;
    int item;
    int image; // icon list picture; -1: the game's own
};

constexpr PageTreeEntry kTopItems[] = {
    {"General", OPTIONS_GENERAL, 16},         {"Minimizer", OPTIONS_MINIMIZER, 17},
    {"TeamSpeak & Vent", OPTIONS_COMPANION, 16}, {"Transparancy", OPTIONS_TRANSPARENCY, 16},
    {"Network", OPTIONS_NETWORK, 13},         {"Games", OPTIONS_GAMES, 15},
};

constexpr const char* kGameItems[MAX_GAMES] = {"ET",  "ETQW", "Quake 3", "Quake 4", "RTCW",
                                               "CoD", "CoD 2", "Warsow", "CoD 4"};

QTreeWidgetItem* NewItem(const char* label, int item, int image)
{
    auto* entry = new QTreeWidgetItem(QStringList{QString::fromUtf8(label)});
    entry->setData(0, Qt::UserRole, item);
    entry->setIcon(0, IconListImage(image));
    return entry;
}

int ItemNumber(const QTreeWidgetItem* entry)
{
    return entry ? entry->data(0, Qt::UserRole).toInt() : OPTIONS_GENERAL;
}

} // namespace

OptionsDialog::OptionsDialog(QWidget* parent)
    : QDialog(parent), m_copies(std::make_unique<OptionsWorkingCopies>())
{
    setWindowTitle("Configuration");
    // The page tree is narrow: the dialog uses the program's small font.
    setFont(TahomaLikeFont(11));
    setFixedSize(kPageX + kPageWidth + 10, kPageY + kPageHeight + 45);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("1046");
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(12);
    m_tree->setGeometry(2, 5, kPageX - 4, kPageHeight);
    FillPageTree();

    auto* buttons = new QWidget(this);
    buttons->setGeometry(5, kPageY + kPageHeight + 5, width() - 10, 35);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto* setDefault = new QPushButton("Set default", buttons);
    setDefault->setObjectName("1002");
    auto* ok = new QPushButton("OK", buttons);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", buttons);
    cancel->setObjectName("2");
    row->addWidget(setDefault);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    connect(setDefault, &QPushButton::clicked, this, &OptionsDialog::SetDefault);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::Ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    CopyLiveSettings();
    CenterOnScreen(this);
    ShowOptionsPage();
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &OptionsDialog::OnPageItemChanged);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::FillPageTree()
{
    QTreeWidgetItem* games = nullptr;
    for (const PageTreeEntry& entry : kTopItems) {
        QTreeWidgetItem* item = NewItem(entry.label, entry.item, entry.image);
        m_tree->addTopLevelItem(item);
        if (entry.item == OPTIONS_GAMES)
            games = item;
    }
    for (int game = 0; game < MAX_GAMES; ++game)
        games->addChild(NewItem(kGameItems[game], OPTIONS_FIRST_GAME + game, GameTable[game].IconIndex));
    games->setExpanded(true);
    m_tree->setCurrentItem(nullptr);
    m_tree->clearSelection();
}

void OptionsDialog::CopyLiveSettings()
{
    // This thread is the only writer: it reads without the lock. The run-time
    // fields stay zero, as scan workers may be changing them.
    std::memcpy(&m_copies->settings, &AppSettings, sizeof(APP_SETTINGS));
    std::memset(m_copies->games, 0, sizeof(m_copies->games));
    for (int g = 0; g < MAX_GAMES; ++g)
        CopyConfiguredFields(m_copies->games[g], GameTable[g]);
}

void OptionsDialog::ShowOptionsPage()
{
    const int item = ItemNumber(m_tree->currentItem());
    if (item == m_shownItem || item == OPTIONS_GAMES)
        return;
    m_shownItem = item;
    delete m_page;
    m_page = new OptionsPage(item, *m_copies, this);
    m_page->setGeometry(kPageX, kPageY, kPageWidth, kPageHeight);
    // The slider previews on this dialog; the main window follows only after OK.
    connect(m_page, &OptionsPage::TransparencyPreview, this,
            [this](int percent) { ApplyTransparency(this, percent); });
    m_page->show();
}

void OptionsDialog::StoreOptionsPage()
{
    if (m_page)
        m_page->Store();
}

void OptionsDialog::OnPageItemChanged(QTreeWidgetItem* /*current*/, QTreeWidgetItem* /*previous*/)
{
    StoreOptionsPage();
    ShowOptionsPage();
}

void OptionsDialog::Ok()
{
    StoreOptionsPage();
    SyncDesktopIntegration(m_copies->settings.AutoStart != 0);
    ApplyHotkey();
    CopyBack();
    SaveSettings();
    accept();
}

void OptionsDialog::ApplyHotkey() const
{
    const APP_SETTINGS& s = m_copies->settings;
    UnregisterGlobalHotkey();
    if (s.MinimizeEnable && !RegisterGlobalHotkey(s.ModKey, s.MinimizeKey))
        ShowMessageBox("Hotkey error", "Couldn't register hotkey!");
}

void OptionsDialog::CopyBack() const
{
    // A refresh or rebuild taking its snapshot meanwhile sees all or nothing.
    std::unique_lock lock(SettingsLock());
    std::memcpy(&AppSettings, &m_copies->settings, sizeof(APP_SETTINGS));
    // Only what the pages edit goes back: a refresh running meanwhile keeps
    // its counters and the tree its item references.
    for (int g = 0; g < MAX_GAMES; ++g) {
        const GAME_INFO& edited = m_copies->games[g];
        GAME_INFO& live = GameTable[g];
        live.Active = edited.Active;
        std::memcpy(live.Path, edited.Path, sizeof(live.Path));
        std::memcpy(live.Cmd, edited.Cmd, sizeof(live.Cmd));
        std::memcpy(live.MasterServer, edited.MasterServer, sizeof(live.MasterServer));
        live.MasterServerPort = edited.MasterServerPort;
        live.Protocol = edited.Protocol;
    }
}

void OptionsDialog::SetDefault()
{
    // Takes effect at once; a later Cancel does not bring the old values back.
    // A refresh under way keeps its place in the queue: the reset leaves the
    // game table's run-time fields alone.
    SetDefaultSettings();
    CopyLiveSettings();
    m_shownItem = -1;
    ShowOptionsPage();
}
