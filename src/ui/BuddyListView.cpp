/*
 * Keeps the buddy tree in step with the buddy list and turns clicks and menu choices into
 * commands. Fill rebuilds the rows from the list, while ShowWhereSeen updates existing rows in
 * place; both go through ShowBuddy, which stores the buddy's id and server key in the row. Later
 * actions start from that stored data and look the buddy up again, so no row holds a pointer into
 * the list. Menu entries and the double click meet in OnCommand, and a single click queries the
 * buddy's last server directly.
 */
#include "ui/BuddyListView.h"

#include "browse/PlayerList.h"
#include "buddies/BuddyList.h"
#include "core/GameTable.h"
#include "protocol/ColorCodes.h"
#include "protocol/Records.h"
#include "protocol/ServerDetails.h"
#include "storage/Settings.h"
#include "ui/BuddyDialog.h"
#include "ui/FontScale.h"
#include "ui/IconList.h"
#include "ui/MainWindow.h"
#include "ui/ServerListCommands.h"
#include "ui/ShownText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The id is stored on column 0 of each row, as a row's position says nothing about which buddy it
// shows once entries are added or removed.
constexpr int kBuddyIdRole = Qt::UserRole;
constexpr int kBuddyImage = 3;
constexpr int kCopiedAddressMax = 38;

// A buddy's name or its server's name as the row shows it: without colour
// codes, cut to the column's 99 characters, one harmless line.
QString ShownName(const char* text)
{
    char stripped[100];
    return ShownText(RemoveColorCodes(text, stripped, sizeof stripped));
}

void ShowBuddy(QTreeWidgetItem& item, int id, const BUDDY_INFO& buddy)
{
    item.setText(0, ShownName(buddy.szName));
    item.setIcon(0, IconListImage(kBuddyImage));
    item.setData(0, kBuddyIdRole, id);
    item.setData(0, BUDDY_ROLE_GAME, buddy.cGameIndex);
    item.setData(0, BUDDY_ROLE_SERVER_KEY, buddy.wServerKey);
    // A buddy with no server name gets only its first column; on a new row the server and address
    // columns then stay empty.
    if (buddy.szServerName[0] == '\0')
        return;
    item.setText(1, ShownName(buddy.szServerName));
    item.setIcon(1, IconListImage(GameIconIndex(buddy.cGameIndex)));
    item.setText(2, QString::fromLatin1(buddy.szAddress));
}

// Compares against what ShowBuddy writes, through the same conversions. If the two drifted apart,
// a row would look changed at each call of ShowWhereSeen and be repainted for nothing.
bool ShowsServerOf(const QTreeWidgetItem& item, const BUDDY_INFO& buddy)
{
    return item.data(0, BUDDY_ROLE_GAME).toInt() == buddy.cGameIndex &&
           item.data(0, BUDDY_ROLE_SERVER_KEY).toInt() == buddy.wServerKey &&
           item.text(1) == ShownName(buddy.szServerName) &&
           item.text(2) == QString::fromLatin1(buddy.szAddress);
}

} // namespace

BuddyListView::BuddyListView(MainWindow& window, QTreeWidget* view)
    : QObject(&window), m_window(window), m_view(view)
{
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setContextMenuPolicy(Qt::DefaultContextMenu);
    // A tree view receives its mouse and context-menu events on the viewport, so the filter sits
    // there and eventFilter tests for that widget.
    m_view->viewport()->installEventFilter(this);
    m_view->header()->setSectionsClickable(true);
    connect(m_view->header(), &QHeaderView::sectionClicked, this, [] {
        // Remembered for the next start; the rows keep their order.
        AppSettings.BuddyListSortAscending = !AppSettings.BuddyListSortAscending;
    });
    connect(m_view, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ShowLastServer(item); });
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Queued, so the join starts from the event loop after the tree has finished handling the
        // double click, not in the middle of its signal.
        QMetaObject::invokeMethod(
            this, [this] { OnCommand(IDM_BUDDY_CONNECT); }, Qt::QueuedConnection);
    });
}

// Clearing the tree also drops the current item, so SelectedBuddy gives -1 after a rebuild until a
// row becomes current again. Item pointers taken before the call are dead afterwards.
void BuddyListView::Fill()
{
    m_view->clear();
    for (const BUDDY_ROW& row : BuddyRows()) {
        auto* item = new QTreeWidgetItem(m_view);
        ShowBuddy(*item, row.id, row.buddy);
    }
    m_view->resizeColumnToContents(0);
    m_view->resizeColumnToContents(2);
    m_view->setColumnWidth(1, FittedColumnWidth(*m_view->header(), 1, 100));
}

void BuddyListView::ShowWhereSeen()
{
    // Only rows whose server changed are touched: every icon set repaints.
    for (int i = 0; i < m_view->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_view->topLevelItem(i);
        const int id = item->data(0, kBuddyIdRole).toInt();
        // Looked up by id, so a row whose buddy is no longer in the list is left alone until the
        // next Fill.
        const std::optional<BUDDY_INFO> buddy = BuddyById(id);
        if (buddy && !ShowsServerOf(*item, *buddy))
            ShowBuddy(*item, id, *buddy);
    }
}

int BuddyListView::SelectedBuddy() const
{
    // Goes by the current item, and the validity test matters: toInt on a row without an id would
    // give 0, which would read as a real id.
    const QTreeWidgetItem* item = m_view->currentItem();
    if (!item || !item->data(0, kBuddyIdRole).isValid())
        return -1;
    return item->data(0, kBuddyIdRole).toInt();
}

void BuddyListView::OnCommand(BuddyCommand command)
{
    // Read before the switch, because a rebuild by Fill loses the current item. It is -1 with no
    // row selected; removing passes that on and relies on the returned false, editing checks it
    // here.
    const int selected = SelectedBuddy();
    switch (command) {
    case IDM_BUDDY_CONNECT:
        m_window.ServerCommands()->JoinSelectedServer(true);
        break;
    case IDM_BUDDY_REMOVE:
        if (RemoveBuddy(selected))
            Fill();
        break;
    case IDM_BUDDY_EDIT:
        if (selected >= 0)
            OpenDialog(selected);
        break;
    case IDM_BUDDY_COPY_IP:
        // Takes the address from the row's third column as displayed, not from the list, so it
        // copies what the user sees, up to 38 characters.
        if (const QTreeWidgetItem* item = m_view->currentItem())
            CopyTextToClipboard(item->text(2).left(kCopiedAddressMax));
        break;
    case IDM_BUDDY_ADD:
        OpenDialog(-1);
        break;
    }
}

QMenu* BuddyListView::BuildMenu()
{
    auto* menu = new QMenu(m_view);
    const bool selected = m_view->currentItem() != nullptr;
    const std::pair<BuddyCommand, const char*> items[] = {
        {IDM_BUDDY_CONNECT, "&Connect"},
        {IDM_BUDDY_REMOVE, "&Remove"},
        {IDM_BUDDY_EDIT, "Edit"},
        {IDM_BUDDY_COPY_IP, "Copy &IP"},
    };
    // The entries that act on a row appear only when there is a current one; "Add" needs none and
    // is offered in both cases.
    if (selected) {
        // The init-capture copies the command into each action, since a structured binding cannot
        // be captured plainly before C++20 and the loop variable is gone when the action fires.
        for (const auto& [command, text] : items)
            menu->addAction(text, this, [this, command = command] { OnCommand(command); });
    }
    menu->addAction("&Add", this, [this] { OnCommand(IDM_BUDDY_ADD); });
    return menu;
}

void BuddyListView::OpenDialog(int id)
{
    BuddyDialog dialog(id, &m_window);
    // exec blocks until the dialog closes, and OK has changed the list by then; after Cancel the
    // rows and the selection stay as they are.
    if (dialog.exec() == QDialog::Accepted)
        Fill();
}

bool BuddyListView::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: while the view is being destroyed its viewport still
    // sends events here, and the view can no longer be asked for it.
    if (event->type() == QEvent::ContextMenu && watched == m_view->viewport()) {
        QMenu* menu = BuildMenu();
        // Opened above the cursor, its bottom at the click.
        const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
        // With the click at y 500 and a menu 120 high, the top goes to y 380. popup returns at
        // once, so the menu has to delete itself on hiding; deleteLater keeps it alive long enough
        // for the chosen action, which fires after aboutToHide.
        menu->popup(at - QPoint(0, menu->sizeHint().height()));
        connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void BuddyListView::ShowLastServer(QTreeWidgetItem* item)
{
    // Override cursors stack, so this must be matched by the restore at the end; an early return
    // in between would leave the busy cursor on.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Cleared before the lookup, so a buddy without a known server shows empty lists and not those
    // of the server viewed before.
    ClearPlayerAndRuleRows();
    const int id = item ? item->data(0, kBuddyIdRole).toInt() : -1;
    const std::optional<BUDDY_INFO> buddy = BuddyById(id);
    SERVER_INFO record{};
    if (buddy && buddy->szServerName[0] != '\0' &&
        CopyServerOut(buddy->cGameIndex, buddy->wServerKey, record)) {
        // The query works on a local copy of the record, which must start without player and rule
        // lists, so that it cannot touch any the listed server still uses.
        record.pPlayers = nullptr;
        record.pServerRules = nullptr;
        RefreshServerDetails(buddy->cGameIndex, &record, CurrentSocketTimeoutMs());
    }
    m_window.update();
    QApplication::restoreOverrideCursor();
}
