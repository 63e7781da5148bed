/*
 * Turns the client area's size, the splitter positions and the view switches into rectangles.
 * InitViews gives the starting positions, and ReleaseSplitter and ToggleView change them.
 * LayoutMainWindow only reads them, and its result goes on to UpdateSplitterRects, which places
 * the hit strips. That last step may also correct the stored positions, so a correction reaches
 * the panes with the next LayoutMainWindow call. The two stored heights count from contentTop, not
 * from the top of the client area.
 */
#include "browse/MainLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSplitterGap = 4;       // between the panes
constexpr int kHorizontalBar = 6;     // height of a horizontal splitter's hit strip
constexpr int kPullBackRoom = 25;     // a position too near the bottom goes back this far above the margin
constexpr int kDragRoom = 20;         // a horizontal splitter stays this far below the content top

int ContentBottom(int height, const LayoutMetrics& metrics)
{
    return height - metrics.bottomMargin;
}

// From a splitter position to the list under it.
int ListGap(const LayoutMetrics& metrics)
{
    return metrics.contentTop + kSplitterGap;
}

} // namespace

LayoutMetrics ScaledLayoutMetrics(double scale)
{
    // With 1.0 as the first argument, std::max also returns 1.0 for a NaN scale.
    scale = std::max(1.0, scale);
    const LayoutMetrics designed;
    auto scaled = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
    return {scaled(designed.bandBar), scaled(designed.contentTop), scaled(designed.bottomMargin),
            scaled(designed.status), scaled(designed.preview)};
}

LayoutState InitViews(int width, int height, int ruleListHeight, const LayoutMetrics& metrics)
{
    LayoutState state;
    const int bottom = ContentBottom(height, metrics);
    state.leftWidth = static_cast<int>(width - width * 0.72);
    state.treeHeight = static_cast<int>(bottom * 0.75 + metrics.contentTop);
    const int roomForRules = bottom - metrics.preview - ruleListHeight;
    // The lower bound is applied last, so the server list's half wins over the room for rules.
    // Height 600 gives bottom 540 and room 540 - 120 - 132 = 288, which is used; height 500 gives
    // bottom 440 and room 188, so half, 220, is used.
    state.serverListHeight = std::max(std::min(static_cast<int>(bottom * 0.70), roomForRules),
                                      static_cast<int>(bottom * 0.5));
    return state;
}

MainLayout LayoutMainWindow(int width, int height, const LayoutState& state,
                            const ViewSwitches& views, const LayoutMetrics& metrics)
{
    MainLayout layout;
    const int bottom = ContentBottom(height, metrics);
    const int top = metrics.contentTop;
    const int gap = ListGap(metrics);
    const int status = metrics.status;
    const int lw = state.leftWidth;
    const int rw = width - lw - kSplitterGap;

    layout.buddyListShown = views.buddyList;
    layout.playerListShown = views.playerList;
    layout.ruleListShown = views.serverRules;
    layout.previewShown = views.mapPreview;
    double playerShare = 0.65;
    if (!views.serverRules)
        playerShare = 1;
    // Tested second so that it wins when both lists are hidden. Rectangles are worked out for
    // hidden panes too; the shown flags tell which ones count.
    if (!views.playerList)
        playerShare = 0; // the rule list takes the whole width
    const double ruleShare = views.serverRules ? 0.35 : 0;

    layout.bandBar = {0, 0, width, metrics.bandBar};
    layout.filterTree = {0, top, lw, state.treeHeight};
    // Position and height cancel out the splitter: the lower edge is bottom + gap wherever the
    // splitter stands. With the designed metrics that is height - 21, one pixel above the status
    // line.
    layout.buddyList = {0, state.treeHeight + gap, lw, bottom - state.treeHeight};
    layout.serverList = {lw + kSplitterGap, top, rw, state.serverListHeight};
    layout.playerList = {lw + kSplitterGap, state.serverListHeight + gap,
                         static_cast<int>(rw * playerShare), bottom - state.serverListHeight};
    // The last term adds the gaps left of the rule list, two when both lists are shown. Width 1000
    // with lw 280 gives rw 716 and x = 280 + 465.4 + 8, cut to 753, while the player list ends at
    // 749.
    const int ruleX = static_cast<int>(lw + rw * playerShare +
                                       (playerShare + ruleShare + 1) * kSplitterGap);
    // The preview's height is taken off even when the preview is hidden, so this list ends exactly
    // where the preview's square begins.
    layout.ruleList = {ruleX, state.serverListHeight + gap,
                       static_cast<int>(rw * (1 - playerShare)),
                       bottom - state.serverListHeight - metrics.preview};
    layout.statusField = {20, height - status, static_cast<int>(width * 0.75), status};
    layout.progressBar = {static_cast<int>(width * 0.75) + 20, height - status,
                          static_cast<int>(width * 0.25) - 22, status};
    // The preview's bottom lines up with the lists' bottom.
    layout.preview = {ruleX, bottom + gap - metrics.preview, metrics.preview, metrics.preview};
    layout.statusIcon = {2, height - status, 16, 16};
    return layout;
}

std::array<LayoutRect, 3> UpdateSplitterRects(int width, int height, LayoutState& state,
                                              const MainLayout& layout, const LayoutMetrics& metrics)
{
    const int limit = ContentBottom(height, metrics);
    // Only a position beyond the limit moves. One equal to it stays, because ToggleView stores
    // exactly that value to give a list the full height.
    for (int* position : {&state.treeHeight, &state.serverListHeight}) {
        if (*position > limit)
            *position = limit - kPullBackRoom;
    }
    std::array<LayoutRect, 3> rects;
    // The horizontal strips follow the layout passed in, not the position just corrected above, so
    // they match the panes as laid out.
    rects[SPLITTER_TREE] = {0, layout.filterTree.y + layout.filterTree.height,
                            layout.filterTree.width, kHorizontalBar};
    // Down to just above the status line.
    rects[SPLITTER_PANES] = {state.leftWidth, metrics.contentTop, kSplitterGap,
                             height - metrics.status - 5 - metrics.contentTop};
    rects[SPLITTER_SERVER_LIST] = {layout.serverList.x,
                                   layout.serverList.y + layout.serverList.height,
                                   width - layout.serverList.x, kHorizontalBar};
    return rects;
}

bool SplitterDragAccepts(SplitterId splitter, int x, int y, int height, const LayoutMetrics& metrics)
{
    if (splitter == SPLITTER_PANES)
        return x > 30;
    // Both ends are exclusive: with height 600 and the designed metrics, y from 56 to 539 is
    // accepted.
    return y > metrics.contentTop + kDragRoom && y < ContentBottom(height, metrics);
}

void ReleaseSplitter(SplitterId splitter, int x, int y, int height, LayoutState& state,
                     const LayoutMetrics& metrics)
{
    if (splitter == SPLITTER_PANES) {
        // The left pane never gets narrower than 30 pixels; x = 31 already gives 33.
        state.leftWidth = x < 31 ? 30 : x + 2;
        return;
    }
    const int bottom = ContentBottom(height, metrics);
    // A release below the content area counts as one at its bottom. The second test matters only
    // in a very low window, where bottom itself lies above the drag limit.
    if (y > bottom && y > metrics.contentTop + kDragRoom)
        y = bottom;
    int& position = splitter == SPLITTER_TREE ? state.treeHeight : state.serverListHeight;
    // Converts the pointer's y to a height counted from contentTop: y = 335 becomes 300 with the
    // designed metrics.
    position = y - metrics.contentTop;
}

void ToggleView(ViewItem item, int height, ViewSwitches& views, LayoutState& state,
                const LayoutMetrics& metrics)
{
    const int full = ContentBottom(height, metrics);
    switch (item) {
    case VIEW_ITEM_BUDDYLIST:
        views.buddyList = !views.buddyList;
        // The position before hiding is not remembered, so showing the buddy list again starts
        // from 65 percent.
        state.treeHeight = views.buddyList ? static_cast<int>(full * 0.65) : full;
        break;
    case VIEW_ITEM_MAP_PREVIEW:
        views.mapPreview = !views.mapPreview;
        break;
    case VIEW_ITEM_SERVER_RULES:
        views.serverRules = !views.serverRules;
        // The server list takes the full height only once both panes under it are hidden; while
        // one is left, the splitter stays put.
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
