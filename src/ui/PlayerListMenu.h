#pragma once
// The player list's context menu: add the player as a buddy, or look the
// player up on a statistics site. Shown only while a player is selected.
#include <QObject>

class MainWindow;
class QMenu;
class QTreeView;

enum PlayerCommand : int {
    IDM_PLAYER_ADD_BUDDY = 32775,
    IDM_PLAYER_SEARCH = 32881,
};

class PlayerListMenu : public QObject {
    Q_OBJECT
public:
    PlayerListMenu(MainWindow& window, QTreeView* view);

    void OnCommand(PlayerCommand command);
    // The menu as it would be shown now; null without a selected player.
    QMenu* BuildMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int SelectedRow() const;

    MainWindow& m_window;
    QTreeView* m_view;
};
