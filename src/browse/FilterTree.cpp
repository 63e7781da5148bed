/*
 * Keeps the filter tree's records and a parallel array of shown nodes in step with an optional
 * widget, and turns clicks into filter changes. A load inserts the file's items parent before
 * child, then fills in game labels, player limits and the country selection. A click finds its
 * record by handle, acts on the record's action and repaints; filter actions end by asking for a
 * new server list. Filter settings are written under SettingsLock(), while the tree itself has no
 * lock. The free functions at the end act on one program-wide model.
 */
#include "browse/FilterTree.h"

#include "browse/CurrentGame.h"
#include "browse/FilterToggles.h"
#include "browse/FilterTreeFile.h"
#include "browse/ServerFilter.h"
#include "browse/VisibleList.h"
#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/SettingsLock.h"
#include "core/Text.h"
#include "storage/Settings.h"

#include <limits>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace {

constexpr size_t kMaxLabelRead = 100;
constexpr size_t kMaxEditedLabel = 256;

// A check box's image is its icon number plus its state: icon 9 gives 9 unticked and 10 ticked.
// Both numbers can come from the file, so they are added in 64 bits and clamped; icon 2147483647
// with state 1 stays 2147483647 instead of overflowing.
int ImageOf(int32_t icon, int32_t state)
{
    const int64_t image = static_cast<int64_t>(icon) + state;
    if (image < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (image > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(image);
}

std::string NameAndValue(const TREE_ITEM_RECORD& r)
{
    return r.name + " " + std::to_string(r.value);
}

// Items with action 11 carry their value in the label, so name "Ping" with value 150 shows as
// "Ping 150". The record's name stays bare, which keeps the number from being saved into it.
std::string ShownLabel(const TREE_ITEM_RECORD& r)
{
    return r.action == TREE_ACTION_GLOBAL_FILTER_VALUE ? NameAndValue(r) : r.name;
}

// A record's game comes from the file and may be -1 or beyond the table, so this test goes before
// each use of it as a GameTable index.
bool IsGame(int game)
{
    return game >= 0 && game < MAX_GAMES;
}

// Clears the per-game switches and masks in one hold of the lock, so a reader that takes the lock
// never meets a half-reset table. It locks for itself: the caller must not already hold
// SettingsLock().
void ResetGameFilters()
{
    std::unique_lock lock(SettingsLock());
    for (GAME_INFO& g : GameTable) {
        g.FilterHideFull = 0;
        g.FilterNoPrivate = 0;
        g.FilterOnlyPrivate = 0;
        g.FilterHideEmpty = 0;
        g.FilterPunkbuster = 0;
        g.FilterHideOffline = 0;
        g.FilterRanked = 0;
        g.FilterPure = 0;
        g.FilterHideBots = 0;
        g.FilterGameType = 0;
        g.FilterMod = 0;
    }
}

} // namespace

// ---------------------------------------------------------------- loading

int FilterTreeModel::ReloadFilterTree()
{
    if (m_view)
        m_view->DeleteAllItems();
    // The widget's items are gone: no handle may outlive them, even when the
    // load below fails and the records stay for the next save.
    for (TREE_ITEM_RECORD& r : m_records)
        r.handle = nullptr;
    // Blank nodes, one per kept record, hold the two arrays parallel if the load stops early.
    m_nodes.assign(m_records.size(), Node{});
    m_topLevel.clear();
    // SelectGame highlights through these handles, so they must not point at items the widget has
    // just deleted.
    for (GAME_INFO& g : GameTable)
        g.TreeItem = nullptr;
    return LoadFilterTree();
}

int FilterTreeModel::LoadFilterTree()
{
    TreeFileContent content = ReadFilterTreeFile();
    if (content.status == TreeFileStatus::Missing)
        return 1;
    m_treeLoaded = true;
    if (content.status == TreeFileStatus::Damaged)
        return 1;
    // The new layout brings its own ticks; switches set by the old ticks
    // would otherwise filter with nothing ticked to show it.
    if (content.upgraded)
        ResetGameFilters();
    InsertItems(std::move(content.items));

    for (int game = 0; game < MAX_GAMES; ++game) {
        GAME_INFO& g = GameTable[game];
        g.TreeItem = FindGameItem(game);
        // A game without a shown item has a null handle, which gives -1 here and skips the
        // labelling.
        const int index = FindItemRecord(g.TreeItem);
        if (index >= 0) {
            // The server count goes into the node's label only, as in "Name (12)"; the record
            // keeps the plain name for the next save.
            SetLabel(index, std::string(FieldText(g.GameName)) + " (" + std::to_string(g.ServerCount) + ")");
            m_nodes[index].bold = true;
            if (m_view)
                m_view->SetItemBold(g.TreeItem, true);
        }
    }
    // Read before the lock is taken, since only the tree's own records are needed. A tree without
    // such an item gives 0.
    const int32_t minPlayers = GetFilterItemValue(FILTER_MIN_PLAYERS, TREE_ACTION_GLOBAL_FILTER_VALUE);
    const int32_t maxPlayers = GetFilterItemValue(FILTER_MAX_PLAYERS, TREE_ACTION_GLOBAL_FILTER_VALUE);
    {
        std::unique_lock lock(SettingsLock());
        AppSettings.NumMinPlayers = minPlayers;
        AppSettings.NumMaxPlayers = maxPlayers;
    }
    RebuildCountrySelection();
    if (m_view)
        m_view->FocusTree();
    return 0;
}

void FilterTreeModel::InsertItems(std::vector<TreeFileItem> items)
{
    m_records.clear();
    m_nodes.clear();
    m_topLevel.clear();
    // Each item yields exactly one record, shown or not, so item.parent, a position in the file's
    // list, is also a valid index into m_records. This relies on parents coming before their
    // children.
    for (TreeFileItem& item : items) {
        // The shown children of an item that is not shown go to the top level.
        const int parent = item.parent >= 0 && m_records[item.parent].handle ? item.parent : -1;
        InsertItem(std::move(item.record), parent);
    }
}

void FilterTreeModel::InsertItem(TREE_ITEM_RECORD r, int parent)
{
    // Only items of a known but inactive game are hidden. An item whose game is out of range, such
    // as -1, belongs to no game and is shown.
    const bool shown = !(IsGame(r.game) && !GameTable[r.game].Active);
    const int index = static_cast<int>(m_records.size());
    Node node;
    if (shown) {
        node.label = ShownLabel(r);
        node.image = ImageOf(r.icon, r.state);
        const TreeHandle parentHandle = parent >= 0 ? m_records[parent].handle : nullptr;
        if (m_view) {
            // The next array position is the item data, so the two stay in step.
            r.handle = m_view->InsertItem(parentHandle, node.label, node.image, index);
        } else {
            // Without a widget the model still needs distinct handles.
            r.handle = reinterpret_cast<TreeHandle>(static_cast<uintptr_t>(index) + 1);
        }
        // The view may answer null for "not shown"; the node then keeps parent -1 and is linked
        // nowhere.
        if (r.handle) {
            node.parent = parent;
            if (parent >= 0 && r.expanded && m_view)
                m_view->ExpandItem(parentHandle);
        }
    }
    // Hidden items are stored too, with a null handle: positions stay aligned with the file and a
    // save writes them back.
    m_records.push_back(std::move(r));
    m_nodes.push_back(std::move(node));
    // Only shown items are linked, so the walks over children and m_topLevel never meet a null
    // handle. The test reads the stored record because r has been moved from.
    if (m_records[index].handle) {
        if (parent >= 0)
            m_nodes[parent].children.push_back(index);
        else
            m_topLevel.push_back(index);
    }
}

int FilterTreeModel::CheckNewTreeVersion(const char* version)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::CheckNewTreeVersion(version);
}

// ---------------------------------------------------------------- saving

int FilterTreeModel::SaveFilterTree()
{
    WriteFilterTreeFile(m_records);
    return 0;
}

void FilterTreeModel::SaveIfLoaded()
{
    if (m_treeLoaded)
        SaveFilterTree();
}

// ---------------------------------------------------------------- clicks

bool FilterTreeModel::Shown(int index) const
{
    return index >= 0 && index < static_cast<int>(m_records.size()) && m_records[index].handle;
}

// The node's copy is updated even without a widget, because the country walk reads ticks from
// these images and not from the records' states.
void FilterTreeModel::SetImage(int index, int image)
{
    m_nodes[index].image = image;
    if (m_view && m_records[index].handle)
        m_view->SetItemImage(m_records[index].handle, image);
}

void FilterTreeModel::SetLabel(int index, const std::string& label)
{
    m_nodes[index].label = label;
    if (m_view && m_records[index].handle)
        m_view->SetItemText(m_records[index].handle, label);
}

// Shared end of the clicks that change a filter or a label. Clearing the selection lets the same
// item be clicked again, and selecting the current game anew restores its highlight.
void FilterTreeModel::CommonEnding()
{
    if (m_view)
        m_view->ClearSelection();
    SelectGame(g_currentGame.load());
    InitilizeRedrawServerListThread();
}

// Gives everything shown below the item the same state, at any depth. The item itself is left to
// the caller, and hidden items keep their state because they are in no children list.
void FilterTreeModel::TickSubtree(int index, int32_t state)
{
    for (int child : m_nodes[index].children) {
        m_records[child].state = state;
        SetImage(child, state ? TREE_IMAGE_TICKED : TREE_IMAGE_UNTICKED);
        LogMessage(LOG_OPERATION, "%d %s Action %d", child, m_nodes[child].label.c_str(), m_records[child].action);
        TickSubtree(child, state);
    }
}

int FilterTreeModel::TreeView_GetSelection2()
{
    const TreeHandle handle = m_view ? m_view->SelectedItem() : nullptr;
    if (!handle) {
        LogMessage(LOG_OPERATION, "Inside TreeView_GetSelection2 hTreeItem=NULL");
        return TREE_RESULT_NOTHING;
    }
    const int index = FindItemRecord(handle);
    if (index < 0) {
        LogMessage(LOG_OPERATION, "Inside TreeView_GetSelection2 unknown item");
        return TREE_RESULT_NOTHING;
    }
    TREE_ITEM_RECORD& r = m_records[index];
    LogMessage(LOG_OPERATION, "%d %s Action %d", index, m_nodes[index].label.substr(0, kMaxLabelRead).c_str(),
               r.action);

    // Cases that return skip CommonEnding, so the selection stays; cases that break run it and
    // give 999. Only the game and view actions return anything else.
    switch (r.action) {
    case TREE_ACTION_NONE:
        return TREE_RESULT_NOTHING;
    case TREE_ACTION_GAME:
        // A damaged file may name no game; the caller indexes the game table by the result.
        if (!IsGame(r.game))
            return TREE_RESULT_NOTHING;
        SelectGame(r.game);
        return r.game;
    // Switches the game like the case above but returns 999, so the caller cannot tell it from a
    // click with no result.
    case TREE_ACTION_SELECT_GAME:
        if (IsGame(r.game))
            SelectGame(r.game);
        return TREE_RESULT_NOTHING;
    case TREE_ACTION_VIEW_FAVOURITES_OPEN:
    case TREE_ACTION_VIEW_FAVOURITES_PRIVATE:
    case TREE_ACTION_VIEW_JOINED:
        if (!IsGame(r.game))
            return TREE_RESULT_NOTHING;
        SelectGame(r.game);
        return r.action == TREE_ACTION_VIEW_FAVOURITES_OPEN      ? TREE_RESULT_FAVOURITES_OPEN
               : r.action == TREE_ACTION_VIEW_FAVOURITES_PRIVATE ? TREE_RESULT_FAVOURITES_PRIVATE
                                                                 : TREE_RESULT_JOINED;
    case TREE_ACTION_TICK:
        r.state = r.state == 0 ? 1 : 0;
        SetImage(index, r.state ? TREE_IMAGE_TICKED : TREE_IMAGE_UNTICKED);
        break;
    case TREE_ACTION_EDIT_LABEL:
        if (m_view)
            m_view->EditLabel(handle);
        break;
    case TREE_ACTION_GLOBAL_FILTER:
    case TREE_ACTION_GLOBAL_FILTER_VALUE: {
        // The response-time items form one group across the whole tree.
        std::vector<FILTER_ITEM_STATE> group;
        // Positions of the group's members in m_records, parallel to `group`, so that the changed
        // copies can be written back.
        std::vector<int> groupIndex;
        for (size_t i = 0; i < m_records.size(); ++i) {
            if (m_records[i].type == FILTER_RESPONSE_TIME) {
                group.push_back({m_records[i].type, m_records[i].value, m_records[i].state});
                groupIndex.push_back(static_cast<int>(i));
            }
        }
        // The lock covers only the toggle; records and widget are updated after its release. The
        // clicked item goes in as a separate copy, so its state before the click survives the
        // unticking of the group.
        int32_t state;
        {
            std::unique_lock lock(SettingsLock());
            state = ToggleGlobalFilter({r.type, r.value, r.state}, group);
        }
        for (size_t k = 0; k < group.size(); ++k) {
            TREE_ITEM_RECORD& other = m_records[groupIndex[k]];
            // Only members that changed are repainted. With 50 ticked and 100 clicked, the 50 item
            // goes from 1 to 0 here, and the 100 item gets its final state from the returned value
            // below.
            if (other.state != group[k].state) {
                other.state = group[k].state;
                SetImage(groupIndex[k], ImageOf(other.icon, other.state));
            }
        }
        // Must follow the loop: the clicked item may itself be in the group, and the returned
        // state is the one that counts.
        r.state = state;
        SetImage(index, ImageOf(r.icon, r.state));
        if (r.action == TREE_ACTION_GLOBAL_FILTER_VALUE)
            SetLabel(index, NameAndValue(r));
        break;
    }
    case TREE_ACTION_GAME_FILTER:
        if (IsGame(r.game)) {
            {
                std::unique_lock lock(SettingsLock());
                r.state = ToggleGameFilter(GameTable[r.game], {r.type, r.value, r.state});
            }
            SetImage(index, ImageOf(r.icon, r.state));
        }
        break;
    // Uses the fixed tick images, not icon plus state, because the country walk compares against
    // them. The subtree is set first, so the rebuilt selection already sees the new ticks.
    case TREE_ACTION_COUNTRY:
        r.state = r.state == 0 ? 1 : 0;
        SetImage(index, r.state ? TREE_IMAGE_TICKED : TREE_IMAGE_UNTICKED);
        TickSubtree(index, r.state);
        RebuildCountrySelection();
        break;
    default:
        break;
    }
    CommonEnding();
    return TREE_RESULT_NOTHING;
}

int FilterTreeModel::SelectGame(int game)
{
    // The switch is tried first, so the game changes even without a view. It also guards the table
    // access below, as a game out of range is refused. A result of 0 can mean game 0 as well.
    if (!SwitchCurrentGame(game) || !m_view)
        return 0;
    for (const GAME_INFO& g : GameTable) {
        if (g.TreeItem)
            m_view->SetItemHighlighted(g.TreeItem, false);
    }
    if (TreeHandle node = GameTable[game].TreeItem) {
        m_view->SetItemHighlighted(node, true);
        m_view->ExpandItem(node);
    }
    return game;
}

// ---------------------------------------------------------------- countries

const std::vector<int>& FilterTreeModel::Siblings(int index) const
{
    const int parent = m_nodes[index].parent;
    return parent >= 0 ? m_nodes[parent].children : m_topLevel;
}

// Walks the item's children and marks the item: partly ticked when something
// below is ticked (a fully ticked item stays ticked), unticked again when
// nothing is. True when something below is ticked.
bool FilterTreeModel::MarkGroup(int index, std::vector<std::string>& codes)
{
    const std::vector<int>& children = m_nodes[index].children;
    // A leaf has nothing below it; its own tick is counted by WalkCountries.
    if (children.empty())
        return false;
    const bool below = WalkCountries(children.front(), codes);
    if (below) {
        // Partly ticked exists only as an image. The record's state is untouched, so the file
        // never holds it and each load works it out again.
        if (m_nodes[index].image != TREE_IMAGE_TICKED)
            SetImage(index, TREE_IMAGE_PARTLY);
    } else if (m_nodes[index].image == TREE_IMAGE_PARTLY) {
        SetImage(index, TREE_IMAGE_UNTICKED);
    }
    return below;
}

// Walks `first` and its following siblings, children before their parent;
// true when any item of the run or below it is ticked, so a ticked country
// marks every group above it up to the root as partly ticked.
bool FilterTreeModel::WalkCountries(int first, std::vector<std::string>& codes)
{
    // With a root over a group over one ticked country, the country adds its code and returns
    // true, the group turns to image 11 and passes true on, and the root turns to 11 as well.
    const std::vector<int>& run = Siblings(first);
    bool found = false;
    bool started = false;
    for (int item : run) {
        if (!started && item != first)
            continue;
        started = true;
        if (MarkGroup(item, codes))
            found = true;
        if (m_nodes[item].image == TREE_IMAGE_TICKED) {
            // A ticked group adds its own strval too, after those of its children; each is cut to
            // four characters.
            codes.push_back(m_records[item].strval.substr(0, 4));
            found = true;
        }
    }
    return found;
}

void FilterTreeModel::RebuildCountrySelection()
{
    std::vector<std::string> codes;
    // If the first record with this value is missing or hidden, the index is -1 and an empty
    // selection is set, replacing the previous one.
    const int root = FindItemRecord(FindItemByValue(TREE_VALUE_COUNTRY_ROOT));
    if (root >= 0)
        WalkCountries(root, codes);
    SetCountrySelection(codes);
}

// ---------------------------------------------------------------- values and lookups

int FilterTreeModel::SetFilterItemValue(int32_t type, int32_t value)
{
    // Changes only the first record of the type and returns 1, or 0 when there is none. The live
    // settings are not touched.
    for (size_t i = 0; i < m_records.size(); ++i) {
        TREE_ITEM_RECORD& r = m_records[i];
        if (r.type != type)
            continue;
        r.value = value;
        if (r.action == TREE_ACTION_GLOBAL_FILTER_VALUE)
            SetLabel(static_cast<int>(i), NameAndValue(r));
        return 1;
    }
    return 0;
}

// Both type and action must match. A result of 0 means either a stored 0 or no such item.
int32_t FilterTreeModel::GetFilterItemValue(int32_t type, int32_t action) const
{
    for (const TREE_ITEM_RECORD& r : m_records) {
        if (r.type == type && r.action == action)
            return r.value;
    }
    return 0;
}

// Takes the first record naming the game, even a hidden one, whose handle is null. Filter items
// can name a game too, so its node has to come before them in the file.
TreeHandle FilterTreeModel::FindGameItem(int game) const
{
    for (const TREE_ITEM_RECORD& r : m_records) {
        if (r.game == game)
            return r.handle;
    }
    return nullptr;
}

TreeHandle FilterTreeModel::FindItemByValue(int32_t value) const
{
    for (const TREE_ITEM_RECORD& r : m_records) {
        if (r.value == value)
            return r.handle;
    }
    return nullptr;
}

int FilterTreeModel::FindItemRecord(TreeHandle handle) const
{
    // Hidden records all have null handles, so without this test a null would match the first of
    // them.
    if (!handle)
        return -1;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].handle == handle)
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- notifications

void FilterTreeModel::EndLabelEdit(TreeHandle item, const std::string& text)
{
    // The edited item, which need not be the one clicked last: F2 edits
    // wherever the keyboard has moved to.
    const int index = FindItemRecord(item);
    if (index < 0)
        return;
    SetLabel(index, text.substr(0, kMaxEditedLabel));
}

void FilterTreeModel::OnItemExpanded(TreeHandle handle, bool expanded)
{
    const int index = FindItemRecord(handle);
    if (index < 0)
        return;
    if (expanded) {
        m_records[index].expanded = 1;
        return;
    }
    const int32_t level = m_records[index].level;
    for (size_t i = static_cast<size_t>(index); i < m_records.size(); ++i) {
        m_records[i].expanded = 0;
        if (m_records[i].level < level)
            break;
    }
}

std::string FilterTreeModel::Label(int index) const
{
    return Shown(index) ? m_nodes[index].label : std::string();
}

// Gives -1 for a hidden or out-of-range record, as 0 is an image number a node can really have.
int FilterTreeModel::Image(int index) const
{
    return Shown(index) ? m_nodes[index].image : -1;
}

bool FilterTreeModel::Bold(int index) const
{
    return Shown(index) && m_nodes[index].bold;
}

int FilterTreeModel::ShownParent(int index) const
{
    return Shown(index) ? m_nodes[index].parent : -1;
}

// ---------------------------------------------------------------- the program's tree

namespace {

void SaveProgramTree()
{
    TheFilterTree().SaveIfLoaded();
}

// Runs after every load. The loaded flag is never cleared, so a later call just installs the same
// hook again; while no tree file has been found, no hook is set.
void InstallSaveHookOnceLoaded()
{
    if (TheFilterTree().TreeLoaded())
        SetFilterTreeSaveHook(&SaveProgramTree);
}

} // namespace

FilterTreeModel& TheFilterTree()
{
    // Built on the first call, so it is ready whichever free function runs first.
    static FilterTreeModel tree;
    return tree;
}

int LoadFilterTree()
{
    const int result = TheFilterTree().LoadFilterTree();
    InstallSaveHookOnceLoaded();
    return result;
}

int ReloadFilterTree()
{
    const int result = TheFilterTree().ReloadFilterTree();
    InstallSaveHookOnceLoaded();
    return result;
}

int SaveFilterTree() { return TheFilterTree().SaveFilterTree(); }
int TreeView_GetSelection2() { return TheFilterTree().TreeView_GetSelection2(); }
int SelectGame(int game) { return TheFilterTree().SelectGame(game); }
void RebuildCountrySelection() { TheFilterTree().RebuildCountrySelection(); }
int SetFilterItemValue(int32_t type, int32_t value) { return TheFilterTree().SetFilterItemValue(type, value); }
int32_t GetFilterItemValue(int32_t type, int32_t action) { return TheFilterTree().GetFilterItemValue(type, action); }
TreeHandle FindGameItem(int game) { return TheFilterTree().FindGameItem(game); }
TreeHandle FindItemByValue(int32_t value) { return TheFilterTree().FindItemByValue(value); }
int FindItemRecord(TreeHandle handle) { return TheFilterTree().FindItemRecord(handle); }
