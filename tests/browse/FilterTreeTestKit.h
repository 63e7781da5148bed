/*
 * Lets tests drive FilterTreeModel without a real tree widget. The model calls RecordingTreeView,
 * which stores what it is told in Item records for the test to inspect. The Xml helpers compose
 * tree files as text, with ClickTree as a ready set of items. FilterTreeTest ties these together:
 * it attaches the view, and its Click selects an item by name, runs the model's selection handling
 * and waits for the redraw to end.
 */
#pragma once
// Shared set-up of the filter tree tests: a widget stand-in that records what
// the model tells it, tree files written into the sandbox's folders, and the
// program state the tree touches put back after each test.
#include "BrowseTestKit.h"

#include "browse/FilterTree.h"
#include "browse/VisibleList.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Handles are the addresses of the stored items. The setters go through At, so a wrong handle
// shows up as a test failure.
class RecordingTreeView : public FilterTreeView {
public:
    struct Item {
        TreeHandle parent;
        std::string label;
        int image;
        int itemData;
        bool bold = false;
        bool highlighted = false;
        // Counts calls rather than holding a state, so a test can notice a second expansion of the
        // same item.
        int expands = 0;
    };

    TreeHandle InsertItem(TreeHandle parent, const std::string& label, int image, int itemData) override
    {
        // Items are held by pointer so that their addresses, which are the handles, stay valid
        // when the vector grows. Members not listed here keep their defaults.
        items.push_back(std::make_unique<Item>(Item{parent, label, image, itemData}));
        return items.back().get();
    }
    void DeleteAllItems() override
    {
        // This frees the items, so handles given out earlier become unknown to At. The selection
        // is dropped too, as it would point at a freed item; `edited` keeps its old value.
        items.clear();
        selected = nullptr;
        ++deleteAlls;
    }
    void SetItemText(TreeHandle h, const std::string& text) override { At(h).label = text; }
    void SetItemBold(TreeHandle h, bool bold) override { At(h).bold = bold; }
    void SetItemImage(TreeHandle h, int image) override { At(h).image = image; }
    void SetItemHighlighted(TreeHandle h, bool on) override { At(h).highlighted = on; }
    void ExpandItem(TreeHandle h) override { ++At(h).expands; }
    TreeHandle SelectedItem() override { return selected; }
    void ClearSelection() override
    {
        selected = nullptr;
        // Counted so that a test can tell a selection cleared by the model from one that was null
        // all along.
        ++selectionClears;
    }
    void EditLabel(TreeHandle h) override { edited = h; }

    // Fails the test (instead of crashing) on a handle the view never gave out.
    Item& At(TreeHandle h)
    {
        for (auto& item : items) {
            if (item.get() == h)
                return *item;
        }
        ADD_FAILURE() << "the model used a handle the view does not know";
        // Static so that the returned reference stays valid. Values written to it persist, but the
        // test has already failed by then.
        static Item dummy{};
        return dummy;
    }

    std::vector<std::unique_ptr<Item>> items;
    TreeHandle selected = nullptr;
    TreeHandle edited = nullptr;
    int selectionClears = 0;
    int deleteAlls = 0;
};

// Tree file text: one item element, its attributes, a whole document.
// One item element; `children` goes between its tags.
inline std::string XmlItem(const std::string& tag, const std::string& attrs, const std::string& children = "")
{
    // Without children the element closes itself, so XmlItem("Box", "a=\"1\"") gives <Box a="1"/>
    // and a line break.
    if (children.empty())
        return "<" + tag + " " + attrs + "/>\n";
    return "<" + tag + " " + attrs + ">\n" + children + "</" + tag + ">\n";
}
// A whole attribute set in the written order.
inline std::string XmlAttrs(const std::string& name, int value, int icon, int type, int state, int game, int action,
                         const std::string& strval = "", int expanded = 0)
{
    // Texts go in unescaped, so names with quotes, ampersands or angle brackets would break the
    // document.
    return "name=\"" + name + "\" strval=\"" + strval + "\" value=\"" + std::to_string(value) + "\" icon=\"" +
           std::to_string(icon) + "\" expanded=\"" + std::to_string(expanded) + "\" type=\"" +
           std::to_string(type) + "\" state=\"" + std::to_string(state) + "\" game=\"" + std::to_string(game) +
           "\" action=\"" + std::to_string(action) + "\"";
}
inline std::string XmlTree(const std::string& version, const std::string& items)
{
    // The version is an argument so that tests can write trees of differing versions; `items` is
    // the joined output of XmlItem calls.
    return "<?xml version=\"1.0\"?>\n<VLTRtvcfg Version=\"" + version +
           "\">\n<!--Settings for Valtorin treeview.-->\n<TreeItems>\n" + items + "</TreeItems>\n</VLTRtvcfg>\n";
}

// Two games, program-wide filters and a small country tree: every action of
// the click table is on one item.
inline std::string ClickTree()
{
    // Reading one entry: "Q3 CTF" has value 64, icon 9, type 25, state 0, game 2 and action 9.
    // "Strange action" carries 77, an action found on no other item, and "No game" combines the
    // games' action 1 with game -25. Click finds items by name, so names must stay unique.
    return XmlItem("Game", XmlAttrs("Q3", 0, 0, 1024, 0, 2, 1),
                        XmlItem("View", XmlAttrs("Q3 favourites", 0, 2, 0, 0, 2, 5)) +
                            XmlItem("View", XmlAttrs("Q3 with password", 0, 4, 0, 0, 2, 6)) +
                            XmlItem("View", XmlAttrs("Q3 joined", 0, 12, 0, 0, 2, 7)) +
                            XmlItem("Filter", XmlAttrs("Q3 hide full", 0, 9, 4, 0, 2, 9)) +
                            XmlItem("Filter", XmlAttrs("Q3 CTF", 64, 9, 25, 0, 2, 9))) +
                   XmlItem("Game", XmlAttrs("Q4", 0, 0, 1024, 0, 3, 1),
                        XmlItem("View", XmlAttrs("Q4 only select", 0, 0, 0, 0, 3, 4))) +
                   XmlItem("Group", XmlAttrs("Plain", 0, 16, 0, 0, -25, 0),
                        XmlItem("Box", XmlAttrs("Tick box", 0, 9, 0, 0, -25, 2)) +
                            XmlItem("Box", XmlAttrs("Editable", 0, 16, 0, 0, -25, 3)) +
                            XmlItem("Box", XmlAttrs("Strange action", 0, 16, 0, 0, -25, 77)) +
                            XmlItem("Box", XmlAttrs("No game", 0, 16, 1024, 0, -25, 1)) +
                            XmlItem("Ping", XmlAttrs("Below 50", 50, 9, 28, 0, -25, 8)) +
                            XmlItem("Ping", XmlAttrs("Below 100", 100, 9, 28, 0, -25, 8)) +
                            XmlItem("Players", XmlAttrs("At least", 4, 9, 100, 0, -25, 11)) +
                            XmlItem("Players", XmlAttrs("At most", 20, 9, 101, 0, -25, 11)));
}

class FilterTreeTest : public BrowseTest {
protected:
    void SetUp() override
    {
        // The base goes first because it saves the game table and current game that are changed
        // below; its TearDown then undoes those changes.
        BrowseTest::SetUp();
        std::memcpy(m_savedVersion, TreeViewVersion, sizeof(TreeViewVersion));
        // An empty version text keeps a version left by an earlier test from influencing this one.
        TreeViewVersion[0] = '\0';
        for (GAME_INFO& game : GameTable) {
            game.Active = 1;
            // The table is global, so a handle stored in it by an earlier test would point into a
            // view that is gone.
            game.TreeItem = nullptr;
        }
        g_currentGame = GAME_ET;
        AppSettings.LastGameView = GAME_ET;
        m_tree.AttachView(&m_view);
    }
    void TearDown() override
    {
        // Must precede the base TearDown, which expects the redraw flag to be clear and then
        // empties the collections a running redraw may still use.
        WaitForRedraw();
        std::memcpy(TreeViewVersion, m_savedVersion, sizeof(TreeViewVersion));
        BrowseTest::TearDown();
    }

    static void WaitForRedraw()
    {
        // Waits at most 400 * 5 ms, about two seconds, then returns without a failure; a redraw
        // still running at the end is reported by the base TearDown.
        for (int i = 0; i < 400 && g_redrawRunning.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // UserDir is joined without a slash and ExeDir with one, so the two must not be treated alike
    // when adding a path.
    std::string UserTreePath() const { return m_sandbox.UserDir() + "treeviewcfg.xml"; }
    std::string ExeTreePath() const { return m_sandbox.ExeDir() + "/treeviewcfg.xml"; }
    std::string NewTreePath() const { return m_sandbox.ExeDir() + "/treeviewcfg.new"; }

    // Index of the first record named `name`; fails the test when none is.
    int IndexOf(const std::string& name) const
    {
        const auto& records = m_tree.Records();
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].name == name)
                return static_cast<int>(i);
        }
        ADD_FAILURE() << "no item named " << name;
        // Callers must check for -1 before indexing, because ADD_FAILURE does not leave the
        // function.
        return -1;
    }
    // Selects the item named `name` in the view and applies the click.
    int Click(const std::string& name)
    {
        const int index = IndexOf(name);
        // An unknown name leaves nothing selected, and the model still runs, with a null
        // selection.
        m_view.selected = index >= 0 ? m_tree.Records()[index].handle : nullptr;
        const int result = m_tree.TreeView_GetSelection2();
        // Waiting before the return lets a test look at the visible list straight after the click.
        WaitForRedraw();
        return result;
    }

    // Declared before the model, which holds a pointer to it, so the view is destroyed after the
    // model.
    RecordingTreeView m_view;
    FilterTreeModel m_tree;

private:
    char m_savedVersion[sizeof(TreeViewVersion)] = {};
};
