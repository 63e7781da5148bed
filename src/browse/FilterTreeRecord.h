#pragma once
// One item of the filter tree: what "treeviewcfg.xml" holds for it, plus its
// handle in the widget. Shared by the tree file and the tree model.
#include <cstdint>
#include <string>

// A tree item as the widget knows it; null when an item is not shown.
using TreeHandle = void*;

struct TREE_ITEM_RECORD {
    TreeHandle handle = nullptr;
    std::string name;    // `name`, at most 49 characters
    std::string tag;     // the element's own name, written back unchanged
    std::string strval;  // `strval`, at most 49 characters ("zz" when missing)
    int32_t value = 0;
    int32_t type = 0;
    int32_t state = 0;
    int32_t action = 0;
    int32_t level = 0;   // 2 for the items directly under TreeItems
    int32_t icon = 0;
    uint8_t expanded = 0;
    int8_t game = 0;

    // Everything but the handle: what the file holds.
    bool SameContent(const TREE_ITEM_RECORD& o) const
    {
        return name == o.name && tag == o.tag && strval == o.strval && value == o.value && type == o.type &&
               state == o.state && action == o.action && level == o.level && icon == o.icon &&
               expanded == o.expanded && game == o.game;
    }
};

// `type` of an item that shows its game's icon instead of its own.
inline constexpr int32_t TREE_TYPE_GAME_ICON = 1024;
