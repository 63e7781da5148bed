// The window's widgets and commands, made once when the window is built.
#include "ui/MainWindow.h"

#include "browse/FilterTree.h"
#include "browse/PlayerList.h"
#include "browse/ServerSort.h"
#include "ui/BuddyListView.h"
#include "ui/ClientArea.h"
#include "ui/FilterTreeAdapter.h"
#include "ui/FilterTreeDelegate.h"
#include "ui/FontScale.h"
#include "ui/IconList.h"
#include "ui/MapPreviewView.h"
#include "ui/PlayerListMenu.h"
#include "ui/ServerListDelegate.h"
#include "ui/ServerListModel.h"
#include "ui/TextTableModel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// A toolbar button for `action` that keeps its place while the action is
// hidden, so the buttons after it stay where they are. A toolbar shows the
// widgets it holds itself, so the button sits in a holder that stays shown.
void AddButtonKeepingItsPlace(QToolBar* bar, QAction* action)
{
    // The holder belongs to the toolbar, and the layout has no margins, so the button takes the
    // same room as one the toolbar makes itself.
    auto* holder = new QWidget(bar);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // The default action supplies the icon and tooltip, and a click on the button triggers it. It
    // does not carry the action's visibility across, which is why that is copied below.
    auto* button = new QToolButton(holder);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(bar->iconSize());
    // The size is copied once above and followed here, because a toolbar passes a new icon size to
    // the buttons it makes, not to one inside a holder.
    QObject::connect(bar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    // A layout normally closes the gap of a hidden widget. With this flag it goes on reserving the
    // button's size.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    layout->addWidget(button);
    // Sets the state the action has now; the connection below follows later changes. The button is
    // the connection's context, so the handler goes away with the button.
    button->setVisible(action->isVisible());
    QObject::connect(action, &QAction::visibleChanged, button,
                     [button, action] { button->setVisible(action->isVisible()); });
    // The toolbar makes a separate action for the holder. Hiding `action` therefore hides the
    // button and leaves the holder in its place.
    bar->addWidget(holder);
}

// Call this once the list has its columns, from a model or from header labels: setting the width
// of a column that does not exist has no effect. Entry i of `designed` is for column i.
void SizeColumns(QTreeView* list, const QList<int>& designed)
{
    for (int i = 0; i < designed.size(); ++i)
        list->setColumnWidth(i, FittedColumnWidth(*list->header(), i, designed[i]));
}

// Makes a flat list without expand arrows. The model is set before the widths because it brings
// the columns. The view does not own the model, so the caller gives the model a parent of its own.
QTreeView* NewList(QWidget* parent, QAbstractItemModel* model, const QList<int>& widths)
{
    auto* list = new QTreeView(parent);
    list->setRootIsDecorated(false);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    SizeColumns(list, widths);
    return list;
}

} // namespace

// Needs m_client, the parent of the widgets made here. Run it once, before signals or refreshes
// can use the lists, since it also attaches the filter tree's view.
void MainWindow::CreateLists()
{
    m_buddyList = new QTreeWidget(m_client);
    m_buddyList->setRootIsDecorated(false);
    m_buddyList->setHeaderLabels({"Buddy", "Server Name", "IP"});
    // The three labels above created the three columns that get their widths here.
    SizeColumns(m_buddyList, {120, 120, 80});
    m_buddyList->setObjectName("buddyList");
    m_buddyView = new BuddyListView(*this, m_buddyList);

    m_serverModel = new ServerListModel(this);
    m_serverList = new QTableView(m_client);
    m_serverList->setObjectName("serverList");
    m_serverModel->SetIconSource(IconListImage);
    m_serverList->setModel(m_serverModel);
    m_serverList->setItemDelegate(new ServerListDelegate(m_serverList));
    m_serverList->horizontalHeader()->setSortIndicatorShown(true);
    m_serverList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); // none until a sort
    // Fitting a column to its contents reads this many rows, not tens of thousands.
    m_serverList->horizontalHeader()->setResizeContentsPrecision(200);
    m_serverList->horizontalHeader()->setSectionsClickable(true);
    // The view's own sorting is not switched on, so a header click sorts nothing by itself.
    // ClickServerListHeader does the work, and the batch is applied straight after it.
    connect(m_serverList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        ClickServerListHeader(column);
        ApplyEngineBatch(); // the sorted list at once, not at the next tick
    });
    m_serverList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_serverList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_serverList->verticalHeader()->hide();
    m_serverList->verticalHeader()->setDefaultSectionSize(18);
    m_serverList->setShowGrid(false);

    m_filterTree = new QTreeWidget(m_client);
    m_filterTree->setObjectName("filterTree");
    m_filterTree->setHeaderHidden(true);
    // Besides the model's own "rename" items, a click on the selected label
    // or F2 renames, as in any tree with editable labels.
    m_filterTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    auto* treeDelegate = new FilterTreeDelegate(m_filterTree);
    // The lambdas read m_treeAdapter when they run, not now, so they can be connected before the
    // adapter is made. No editor can open until this method has returned to the event loop.
    treeDelegate->OnEditorOpened([this] { m_treeAdapter->EditingStarted(); });
    // Escape closes the editor without a change: later label changes are the program's.
    connect(treeDelegate, &QAbstractItemDelegate::closeEditor, this, [this] { m_treeAdapter->EditingEnded(); });
    m_filterTree->setItemDelegate(treeDelegate);
    // The window owns the adapter and the filter tree gets a bare pointer to it, so the adapter
    // must stay alive for as long as it is attached.
    m_treeAdapter = std::make_unique<FilterTreeAdapter>(m_filterTree);
    TheFilterTree().AttachView(m_treeAdapter.get());
    connect(m_filterTree, &QTreeWidget::itemClicked, this, [this] { OnFilterTreeClicked(); });
    // Expanding and collapsing share one handler, told apart by the flag: true for expanded, false
    // for collapsed.
    connect(m_filterTree, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem* item) { TheFilterTree().OnItemExpanded(item, true); });
    connect(m_filterTree, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* item) { TheFilterTree().OnItemExpanded(item, false); });
    // itemChanged also fires when the program itself changes an item, so a change counts as a
    // rename only while an editor is open. Qt's own delegates commit the text before they emit
    // closeEditor, so on Enter this handler still finds the editing state set.
    connect(m_filterTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_treeAdapter->Editing())
            return;
        // The editing state ends before the new label is handed on. If EndLabelEdit changes the
        // item's text, the nested itemChanged then returns at the check above.
        m_treeAdapter->EditingEnded();
        TheFilterTree().EndLabelEdit(item, item->text(0).toStdString());
    });

    m_playerModel = new TextTableModel({"#", "Team", "Name", "Rate/XP", "Ping"}, this);
    // One width for each of the five headings, in the same order: "Name" is the third and gets
    // 150.
    m_playerList = NewList(m_client, m_playerModel, {30, 60, 150, 55, 45});
    m_playerList->setObjectName("playerList");
    m_playerMenu = new PlayerListMenu(*this, m_playerList);
    // A tree view's header does not take clicks unless told to, and without them sectionClicked
    // would not be emitted.
    m_playerList->header()->setSectionsClickable(true);
    connect(m_playerList->header(), &QHeaderView::sectionClicked, this,
            [](int column) { SortPlayerList(column); });
    m_ruleModel = new TextTableModel({"Rule", "Value"}, this);
    // This header is left unclickable and has no handler, so the rules stay in the order the model
    // holds them.
    m_ruleList = NewList(m_client, m_ruleModel, {150, 175});
    m_ruleList->setObjectName("ruleList");

    m_statusField = new QLineEdit(m_client);
    m_statusField->setObjectName("statusField");
    m_statusField->setReadOnly(true);
    m_statusIcon = new QLabel(m_client);
    m_progress = new QProgressBar(m_client);
    m_progress->setTextVisible(false);
    // A range of 0 to 0 would show Qt's moving busy bar. With 0 to 1 the bar rests empty until a
    // value is set.
    m_progress->setRange(0, 1);
    m_preview = new MapPreviewView(m_client);
}

// Makes a command's action, routes it to OnCommand and files it under its number for Command().
// Add a command once: a second call would replace the entry in m_commands while the first action
// stayed on the window. Menus and toolbars then share that one action, so a change of its text,
// icon or state shows in both.
QAction* MainWindow::AddCommand(WindowCommand command, const QString& text, const QIcon& icon)
{
    auto* action = new QAction(icon, text, this);
    action->setData(static_cast<int>(command));
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    m_commands[command] = action;
    addAction(action); // shortcuts work while the window has focus
    return action;
}

// Returns null for a command that AddCommand has not made yet. The callers below use the result
// unchecked, so the command must be added first.
QAction* MainWindow::Command(WindowCommand command) const
{
    auto it = m_commands.find(command);
    return it == m_commands.end() ? nullptr : it->second;
}

// Run this before CreateBandBar, which picks up the settings action made here.
void MainWindow::CreateMenus()
{
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(AddCommand(IDM_SETTINGS, "Settings"));
    file->addAction(AddCommand(IDM_DELETE_ALL_SERVERS, "Delete ALL  servers"));
    file->addSeparator();
    file->addAction(AddCommand(IDM_EXIT, "E&xit"));

    QMenu* view = menuBar()->addMenu("&View");
    for (auto [command, text] : {std::pair{IDM_VIEW_BUDDYLIST, "Buddylist"},
                                 std::pair{IDM_VIEW_MAP_PREVIEW, "Map preview"},
                                 std::pair{IDM_VIEW_SERVER_RULES, "Server rules"},
                                 std::pair{IDM_VIEW_PLAYERLIST, "Playerlist"}}) {
        // Qt flips the tick of a checkable action before it emits triggered, so OnCommand runs
        // with the new state already in the action.
        QAction* action = AddCommand(command, text);
        action->setCheckable(true);
        view->addAction(action);
    }

    QMenu* help = menuBar()->addMenu("&Help");
    // The doubled ampersand shows as a single one; a lone "&" marks the next letter as the menu
    // key.
    help->addAction(AddCommand(IDM_DOCUMENTATION, "Documentation && FAQ"));
    help->addAction(AddCommand(IDM_CHECK_FOR_UPDATES, "Check for updates"));
    help->addAction(AddCommand(IDM_ABOUT, "&About ..."));

    // These commands go into no menu. Their shortcuts work because AddCommand also adds the action
    // to the window. F5 has a command number of its own, apart from the toolbar's IDM_REFRESH.
    AddCommand(IDM_REFRESH_F5, "Refresh")->setShortcut(QKeySequence(Qt::Key_F5));
    AddCommand(IDM_ADD_SERVER, "Add server")->setShortcut(QKeySequence("Ctrl+A"));
    // Looks up the action made for the Help menu above, so this line must come after it.
    Command(IDM_ABOUT)->setShortcuts({QKeySequence("Alt+/"), QKeySequence("Alt+?")});
    // Gets neither a menu entry nor a shortcut here; it is registered so that Command(IDM_OPEN)
    // finds it.
    AddCommand(IDM_OPEN, "&Open");
}

// Builds the strip with the command buttons and the search bar and returns it for the caller to
// place. CreateMenus must have run, or the lookup of IDM_SETTINGS gives null.
QWidget* MainWindow::CreateBandBar()
{
    auto* band = new QWidget(m_client);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);

    auto* commands = new QToolBar("Options", band);
    commands->setIconSize(QSize(24, 24));
    commands->addAction(AddCommand(IDM_REFRESH, "Refresh", ToolbarIcon(ToolbarImage::Refresh)));
    commands->addAction(AddCommand(IDM_REFRESH_FILTERED, "Resfresh filtered list only.",
                                   ToolbarIcon(ToolbarImage::RefreshFiltered)));
    commands->addAction(Command(IDM_SETTINGS));
    // The File menu shows this same action, so the icon belongs to both places. The tooltip is set
    // apart from the text, which stays "Settings".
    Command(IDM_SETTINGS)->setIcon(ToolbarIcon(ToolbarImage::Options));
    Command(IDM_SETTINGS)->setToolTip("Options");

    auto* search = new QToolBar("Search", band);
    search->setObjectName("searchBar");
    search->setIconSize(QSize(24, 24));
    m_searchField = new QComboBox(search);
    m_searchField->setObjectName("searchField");
    // Must come before lineEdit() is used below: a combo box that is not editable has none and
    // returns null.
    m_searchField->setEditable(true);
    m_searchField->setMinimumWidth(260);
    search->addWidget(m_searchField);
    // Of the search buttons, this one leaves a gap when its action is hidden. The others are plain
    // toolbar actions, and those after a hidden one move up.
    AddButtonKeepingItsPlace(search, AddCommand(IDC_FIND, "Find server from the active serverlist",
                                                ToolbarIcon(ToolbarImage::Find)));
    search->addSeparator();
    search->addAction(AddCommand(IDC_ADD_FAVORITE_FROM_SEARCH, "Add server ip from the search to favorites.",
                                 ToolbarIcon(ToolbarImage::AddFavourite)));
    search->addAction(AddCommand(IDC_QUICK_CONNECT,
                                 "Quick connect to a server to ip address entered in the search field.",
                                 ToolbarIcon(ToolbarImage::QuickConnect)));
    search->addAction(AddCommand(IDC_NEW_VERSION, "A new version is available for download!",
                                 ToolbarIcon(ToolbarImage::NewVersion)));
    connect(m_searchField, &QComboBox::editTextChanged, this, &MainWindow::OnSearchTextChanged);
    m_searchField->lineEdit()->installEventFilter(this); // Ctrl+V searches at once

    row->addWidget(commands);
    // The stretch of 1 gives the spare width to the search bar, while the command buttons keep
    // their natural size.
    row->addWidget(search, 1);
    return band;
}
