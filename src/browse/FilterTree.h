#pragma once
// The filter tree: its item records (one per item element of
// "treeviewcfg.xml", in document order; an item's array position is also its
// item data in the view), the shown tree built from them, and what a click on
// an item does. Reading and writing the file is browse/FilterTreeFile.h's job.
//
// The model is Qt-free. The widget implements FilterTreeView and mirrors what
// the model tells it; the model keeps its own copy of the shown tree (parents,
// labels, images), so clicks and the country walk never ask the widget.
// Everything here runs on the user-interface thread.
#include "browse/FilterTreeFile.h"
#include "browse/FilterTreeRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// Item actions (the `action` attribute).
inline constexpr int32_t TREE_ACTION_NONE = 0;
inline constexpr int32_t TREE_ACTION_GAME = 1;
inline constexpr int32_t TREE_ACTION_TICK = 2;
inline constexpr int32_t TREE_ACTION_EDIT_LABEL = 3;
inline constexpr int32_t TREE_ACTION_SELECT_GAME = 4;
inline constexpr int32_t TREE_ACTION_VIEW_FAVOURITES_OPEN = 5;
inline constexpr int32_t TREE_ACTION_VIEW_FAVOURITES_PRIVATE = 6;
inline constexpr int32_t TREE_ACTION_VIEW_JOINED = 7;
inline constexpr int32_t TREE_ACTION_GLOBAL_FILTER = 8;
inline constexpr int32_t TREE_ACTION_GAME_FILTER = 9;
inline constexpr int32_t TREE_ACTION_COUNTRY = 10;
inline constexpr int32_t TREE_ACTION_GLOBAL_FILTER_VALUE = 11;

// Results of TreeView_GetSelection2 besides a GameIndex.
inline constexpr int TREE_RESULT_FAVOURITES_OPEN = 101;
inline constexpr int TREE_RESULT_FAVOURITES_PRIVATE = 102;
inline constexpr int TREE_RESULT_JOINED = 103;
inline constexpr int TREE_RESULT_NOTHING = 999;

// `value` of the root of the country items.
inline constexpr int32_t TREE_VALUE_COUNTRY_ROOT = 1001;

// Tree images (icon-list numbers) of the check boxes.
inline constexpr int TREE_IMAGE_UNTICKED = 9;
inline constexpr int TREE_IMAGE_TICKED = 10;
inline constexpr int TREE_IMAGE_PARTLY = 11;

// What the widget does for the model. All calls come on the user-interface
// thread; the defaults do nothing, so a partial widget still works.
class FilterTreeView {
public:
    virtual ~FilterTreeView() = default;

    // Appends an item at the end of `parent`'s children (null: the top
    // level) with `image` as image and selected image. `itemData` is the
    // record's array position. Returns the new item; null means "not shown".
    virtual TreeHandle InsertItem(TreeHandle parent, const std::string& label, int image, int itemData) = 0;
    virtual void DeleteAllItems() {}
    virtual void SetItemText(TreeHandle, const std::string&) {}
    virtual void SetItemBold(TreeHandle, bool) {}
    virtual void SetItemImage(TreeHandle, int) {}
    // The highlight SelectGame moves between the game nodes (not the selection).
    virtual void SetItemHighlighted(TreeHandle, bool) {}
    virtual void ExpandItem(TreeHandle) {}
    // The item the user clicked; null when none.
    virtual TreeHandle SelectedItem() { return nullptr; }
    // Drops the selection so the same item can be clicked again.
    virtual void ClearSelection() {}
    // Opens the in-place editor on the item's label.
    virtual void EditLabel(TreeHandle) {}
    virtual void FocusTree() {}
};

class FilterTreeModel {
public:
    void AttachView(FilterTreeView* view) { m_view = view; }
    FilterTreeView* View() const { return m_view; }

    // Builds the tree from the tree files; 0 on success, 1 on failure. Call
    // it through ReloadFilterTree once the view may hold items.
    int LoadFilterTree();
    // Forgets the shown items (the view's and the handles), then loads.
    int ReloadFilterTree();
    // The file side's CheckNewTreeVersion (browse/FilterTreeFile.h).
    int CheckNewTreeVersion(const char* version);
    // Writes "treeviewcfg.xml" in the user data folder; always 0.
    int SaveFilterTree();
    // Saves only when a tree file was read in this run, so an empty tree
    // never replaces the user's file.
    void SaveIfLoaded();
    bool TreeLoaded() const { return m_treeLoaded; }

    // Applies a click on the selected item; a GameIndex, 101..103 or 999.
    int TreeView_GetSelection2();
    // Makes `game` current (SwitchCurrentGame, browse/CurrentGame.h) and
    // highlights its node; returns it (0 for a game outside 0..8 or without
    // a view).
    int SelectGame(int game);
    void RebuildCountrySelection();
    int SetFilterItemValue(int32_t type, int32_t value);
    int32_t GetFilterItemValue(int32_t type, int32_t action) const;

    TreeHandle FindGameItem(int game) const;
    TreeHandle FindItemByValue(int32_t value) const;
    int FindItemRecord(TreeHandle handle) const;

    // The in-place editor on `item` closed with `text`: the item shows it
    // until the next reload; its record keeps its name.
    void EndLabelEdit(TreeHandle item, const std::string& text);
    // The item-expanded notification.
    void OnItemExpanded(TreeHandle handle, bool expanded);

    const std::vector<TREE_ITEM_RECORD>& Records() const { return m_records; }
    // What the model believes the widget shows for record `index`.
    std::string Label(int index) const;
    int Image(int index) const;
    bool Bold(int index) const;
    // Record index of the shown parent; -1 at the top level or when not shown.
    int ShownParent(int index) const;

private:
    struct Node {
        int parent = -1;
        std::vector<int> children;
        std::string label;
        int image = 0;
        bool bold = false;
    };

    void InsertItems(std::vector<TreeFileItem> items);
    void InsertItem(TREE_ITEM_RECORD record, int parent);
    void SetImage(int index, int image);
    void SetLabel(int index, const std::string& label);
    void CommonEnding();
    void TickSubtree(int index, int32_t state);
    bool WalkCountries(int first, std::vector<std::string>& codes);
    bool MarkGroup(int index, std::vector<std::string>& codes);
    const std::vector<int>& Siblings(int index) const;
    bool Shown(int index) const;

    FilterTreeView* m_view = nullptr;
    std::vector<TREE_ITEM_RECORD> m_records;
    std::vector<Node> m_nodes;       // parallel to m_records
    std::vector<int> m_topLevel;     // shown items without a shown parent
    bool m_treeLoaded = false;
};

// The program's one filter tree, which the free functions below act on.
// LoadFilterTree installs the settings' save hook once a tree file was read.
FilterTreeModel& TheFilterTree();

int LoadFilterTree();
int ReloadFilterTree();
int SaveFilterTree();
int TreeView_GetSelection2();
int SelectGame(int game);
void RebuildCountrySelection();
int SetFilterItemValue(int32_t type, int32_t value);
int32_t GetFilterItemValue(int32_t type, int32_t action);
TreeHandle FindGameItem(int game);
TreeHandle FindItemByValue(int32_t value);
int FindItemRecord(TreeHandle handle);
