#pragma once
// The buddy list view: one row per buddy with the server it was last seen on,
// its context menu and double click, the click that shows that server's
// players and rules, and the header click. Rows carry the buddy's id and the
// game and key of that server (ServerListCommands.h roles).
#include <QObject>

class MainWindow;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

enum BuddyCommand : int {
    IDM_BUDDY_ADD = 32775,
    IDM_BUDDY_REMOVE = 32778,
    IDM_BUDDY_CONNECT = 32779,
    IDM_BUDDY_COPY_IP = 32799,
    IDM_BUDDY_EDIT = 32886,
};

class BuddyListView : public QObject {
    Q_OBJECT
public:
    BuddyListView(MainWindow& window, QTreeWidget* view);

    // All rows afresh from the list (FillBuddyListView).
    void Fill();
    // The rows' server columns as the list has them now (buddies were found).
    void ShowWhereSeen();
    // The id of the selected row's buddy, or -1 (GetSelectedBuddy).
    int SelectedBuddy() const;

    void OnCommand(BuddyCommand command);
    // The context menu as it would be shown now (the caller owns it).
    QMenu* BuildMenu();
    // Opens the dialog: editing buddy `id`, or adding one when `id` is -1.
    void OpenDialog(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLastServer(QTreeWidgetItem* item);

    MainWindow& m_window;
    QTreeWidget* m_view;
};
