#include "browse/MainLayout.h"

#include <algorithm>

namespace {

constexpr int kSplitterGap = 4;       // between the panes
constexpr int kHorizontalBar = 6;     // height of a horizontal splitter's hit strip
constexpr int kListGap = 39;          // from a splitter position to the list under it
constexpr int kStatusHeight = 20;
constexpr int kPullBack = 85;         // where a position too near the bottom goes back to

int ContentBottom(int height)
{
    return height - LAYOUT_BOTTOM_MARGIN;
}

} // namespace

LayoutState InitViews(int width, int height, int ruleListHeight)
{
    LayoutState state;
    const int bottom = ContentBottom(height);
    state.leftWidth = static_cast<int>(width - width * 0.72);
    state.treeHeight = static_cast<int>(bottom * 0.75 + LAYOUT_CONTENT_TOP);
    const int roomForRules = bottom - LAYOUT_PREVIEW_SIZE - ruleListHeight;
    state.serverListHeight = std::max(std::min(static_cast<int>(bottom * 0.70), roomForRules),
                                      static_cast<int>(bottom * 0.5));
    return state;
}

MainLayout LayoutMainWindow(int width, int height, const LayoutState& state,
                            const ViewSwitches& views)
{
    MainLayout layout;
    const int bottom = ContentBottom(height);
    const int lw = state.leftWidth;
    const int rw = width - lw - kSplitterGap;

    layout.buddyListShown = views.buddyList;
    layout.playerListShown = views.playerList;
    layout.ruleListShown = views.serverRules;
    layout.previewShown = views.mapPreview;
    double playerShare = 0.65;
    if (!views.serverRules)
        playerShare = 1;
    if (!views.playerList)
        playerShare = 0; // the rule list takes the whole width
    const double ruleShare = views.serverRules ? 0.35 : 0;

    layout.bandBar = {0, 0, width, 40};
    layout.filterTree = {0, LAYOUT_CONTENT_TOP, lw, state.treeHeight};
    layout.buddyList = {0, state.treeHeight + kListGap, lw, bottom - state.treeHeight};
    layout.serverList = {lw + kSplitterGap, LAYOUT_CONTENT_TOP, rw, state.serverListHeight};
    layout.playerList = {lw + kSplitterGap, state.serverListHeight + kListGap,
                         static_cast<int>(rw * playerShare), bottom - state.serverListHeight};
    const int ruleX = static_cast<int>(lw + rw * playerShare +
                                       (playerShare + ruleShare + 1) * kSplitterGap);
    layout.ruleList = {ruleX, state.serverListHeight + kListGap,
                       static_cast<int>(rw * (1 - playerShare)),
                       bottom - state.serverListHeight - LAYOUT_PREVIEW_SIZE};
    layout.statusField = {20, height - kStatusHeight, static_cast<int>(width * 0.75), kStatusHeight};
    layout.progressBar = {static_cast<int>(width * 0.75) + 20, height - kStatusHeight,
                          static_cast<int>(width * 0.25) - 22, kStatusHeight};
    layout.preview = {ruleX, bottom - 81, LAYOUT_PREVIEW_SIZE, LAYOUT_PREVIEW_SIZE};
    layout.statusIcon = {2, height - kStatusHeight, 16, 16};
    return layout;
}

std::array<LayoutRect, 3> UpdateSplitterRects(int width, int height, LayoutState& state,
                                              const MainLayout& layout)
{
    const int limit = height - LAYOUT_BOTTOM_MARGIN;
    for (int* position : {&state.treeHeight, &state.serverListHeight}) {
        if (*position > limit)
            *position = height - kPullBack;
    }
    std::array<LayoutRect, 3> rects;
    rects[SPLITTER_TREE] = {0, layout.filterTree.y + layout.filterTree.height,
                            layout.filterTree.width, kHorizontalBar};
    rects[SPLITTER_PANES] = {state.leftWidth, LAYOUT_CONTENT_TOP, kSplitterGap,
                             height - 25 - LAYOUT_CONTENT_TOP};
    rects[SPLITTER_SERVER_LIST] = {layout.serverList.x,
                                   layout.serverList.y + layout.serverList.height,
                                   width - layout.serverList.x, kHorizontalBar};
    return rects;
}

bool SplitterDragAccepts(SplitterId splitter, int x, int y, int height)
{
    if (splitter == SPLITTER_PANES)
        return x > 30;
    return y > 55 && y < ContentBottom(height);
}

void ReleaseSplitter(SplitterId splitter, int x, int y, int height, LayoutState& state)
{
    if (splitter == SPLITTER_PANES) {
        state.leftWidth = x < 31 ? 30 : x + 2;
        return;
    }
    if (y > ContentBottom(height) && y > 55)
        y = ContentBottom(height);
    int& position = splitter == SPLITTER_TREE ? state.treeHeight : state.serverListHeight;
    position = y - LAYOUT_CONTENT_TOP;
}

void ToggleView(ViewItem item, int height, ViewSwitches& views, LayoutState& state)
{
    const int full = ContentBottom(height);
    switch (item) {
    case VIEW_ITEM_BUDDYLIST:
        views.buddyList = !views.buddyList;
        state.treeHeight = views.buddyList ? static_cast<int>(full * 0.65) : full;
        break;
    case VIEW_ITEM_MAP_PREVIEW:
        views.mapPreview = !views.mapPreview;
        break;
    case VIEW_ITEM_SERVER_RULES:
        views.serverRules = !views.serverRules;
        if (!views.serverRules && !views.playerList)
            state.serverListHeight = full;
        break;
    case VIEW_ITEM_PLAYERLIST:
        views.playerList = !views.playerList;
        if (views.playerList)
            state.serverListHeight = static_cast<int>(full * 0.5);
        else if (!views.serverRules)
            state.serverListHeight = full;
        break;
    }
}
