/*
 * Turns a context menu request in the player list into a popup and carries out the chosen command.
 * The event filter calls BuildMenu, whose actions lead back to OnCommand. OnCommand reads the
 * selected row again, so it acts on the selection at that moment, not on the one the menu was
 * built for.
 */
#include "ui/PlayerListMenu.h"

#include "browse/CurrentGame.h"
#include "browse/PlayerList.h"
#include "buddies/BuddyList.h"
#include "commands/WebSearch.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "protocol/ServerDetails.h"
#include "storage/Settings.h"
#include "ui/MainWindow.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QTreeView>
#include <QUrl>

namespace {

constexpr int kNameColumn = 2;
constexpr int kSearchedNameMax = 38;

bool HasPlayerSearch(int game)
{
    // A range test with both ends included: it depends on the games that have a search being
    // numbered next to each other.
    return game >= GAME_ET && game <= GAME_RTCW;
}

} // namespace

PlayerListMenu::PlayerListMenu(MainWindow& window, QTreeView* view)
    : QObject(&window), m_window(window), m_view(view)
{
    // A scrolling view receives its context menu events through the viewport, so the filter sits
    // there and not on the view.
    m_view->viewport()->installEventFilter(this);
}

int PlayerListMenu::SelectedRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PlayerListMenu::OnCommand(PlayerCommand command)
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (command == IDM_PLAYER_SEARCH) {
        const QString name =
            m_view->model()->index(row, kNameColumn).data().toString().left(kSearchedNameMax);
        const PlayerSearchHosts hosts{AppSettings.EtqwStatsHost, AppSettings.YawnHost};
        const std::string address = PlayerSearchAddress(CurrentGameOrFirst(), name.toLatin1().toStdString(), hosts);
        QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
        return;
    }
    const std::vector<PLAYER_ROW> players = PlayerRows();
    // The view's row number indexes a separately fetched list, which may be shorter than the view.
    if (static_cast<size_t>(row) >= players.size()) {
        SetStatus(STATUS_ICON_PROBLEM, "Not a valid player!");
        m_window.update();
        return;
    }
    // Added as seen on the shown server, so the buddy can be joined at once.
    const SERVER_INFO server = GetCurrentServerRecord();
    AddBuddy(players[row].rawName, &server);
    m_window.FillBuddyListView();
}

QMenu* PlayerListMenu::BuildMenu()
{
    if (SelectedRow() < 0)
        return nullptr;
    auto* menu = new QMenu(m_view);
    menu->addAction("&Add to buddy list", this, [this] { OnCommand(IDM_PLAYER_ADD_BUDDY); });
    const int game = CurrentGameOrFirst();
    if (HasPlayerSearch(game)) {
        menu->addAction(game == GAME_ETQW ? "Search player at ETQW stats!" : "Search player at YAWn!", this,
                        [this] { OnCommand(IDM_PLAYER_SEARCH); });
    }
    return menu;
}

bool PlayerListMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: while the view is being destroyed its viewport still
    // sends events here, and the view can no longer be asked for it.
    if (event->type() == QEvent::ContextMenu && watched == m_view->viewport()) {
        if (QMenu* menu = BuildMenu()) {
            const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
            // Raised by its own height, the menu ends at the click: with height 60, a click at y
            // 500 puts its top at 440.
            menu->popup(at - QPoint(0, menu->sizeHint().height()));
            // Deletion waits for the event loop, since the chosen action may still have to run
            // after the menu hides.
            connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
        }
        // Counts as handled even when no row is selected and no menu appears.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
