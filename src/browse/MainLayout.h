#pragma once
// Where the main window's children go: the three splitter positions, the
// four view switches and the client area size give every child's rectangle.
// Pure arithmetic in pixels of the client area, so the GUI only applies it.
#include <array>

struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const LayoutRect&) const = default;
    bool Contains(int px, int py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// The vertical figures, in pixels of Tahoma 8 at 96 dpi as designed. A
// wider font stretches them all by one factor (ScaledLayoutMetrics).
struct LayoutMetrics {
    int bandBar = 40;      // the band bar's height
    int contentTop = 35;   // top of the filter tree and the server list
    int bottomMargin = 60; // the lists end this far above the client area's bottom
    int status = 20;       // the status line's height
    int preview = 120;     // the map preview square's side
};

// The designed figures stretched by `scale` (never below 1), rounded.
LayoutMetrics ScaledLayoutMetrics(double scale);

struct ViewSwitches {
    bool buddyList = true;
    bool mapPreview = true;
    bool serverRules = true;
    bool playerList = true;
};

// The splitter positions (pixels): left width, filter tree height, server list height.
struct LayoutState {
    int leftWidth = 0;
    int treeHeight = 0;
    int serverListHeight = 0;
};

struct MainLayout {
    LayoutRect bandBar;
    LayoutRect filterTree;
    LayoutRect buddyList;
    LayoutRect serverList;
    LayoutRect playerList;
    LayoutRect ruleList;
    LayoutRect statusField;
    LayoutRect progressBar;
    LayoutRect preview;
    LayoutRect statusIcon;
    bool buddyListShown = true;
    bool playerListShown = true;
    bool ruleListShown = true;
    bool previewShown = true;
};

// Height of the rule list showing its header and six rows in the designed font.
inline constexpr int LAYOUT_RULE_LIST_HEIGHT = 132;

// The default splitter positions for a client area of width x height. The
// server list leaves the rule list `ruleListHeight` pixels above the map
// preview while it keeps at least half the height for itself.
LayoutState InitViews(int width, int height, int ruleListHeight = LAYOUT_RULE_LIST_HEIGHT,
                      const LayoutMetrics& metrics = {});

// Every child's place for the client area, the splitters and the switches.
MainLayout LayoutMainWindow(int width, int height, const LayoutState& state,
                            const ViewSwitches& views, const LayoutMetrics& metrics = {});

// The three splitters: 0 between tree and buddy list (horizontal), 1 between
// the left and right panes (vertical), 2 under the server list (horizontal).
enum SplitterId { SPLITTER_TREE = 0, SPLITTER_PANES = 1, SPLITTER_SERVER_LIST = 2 };

// The splitters' hit rectangles for the current layout. A stored position
// that has come within the bottom margin is pulled back to H - 85 (scaled) first.
std::array<LayoutRect, 3> UpdateSplitterRects(int width, int height, LayoutState& state,
                                              const MainLayout& layout, const LayoutMetrics& metrics = {});

// Whether a drag may show the bar at this pointer position.
bool SplitterDragAccepts(SplitterId splitter, int x, int y, int height, const LayoutMetrics& metrics = {});

// The new position when a splitter is released at (x, y).
void ReleaseSplitter(SplitterId splitter, int x, int y, int height, LayoutState& state,
                     const LayoutMetrics& metrics = {});

// The View menu items.
enum ViewItem { VIEW_ITEM_BUDDYLIST, VIEW_ITEM_MAP_PREVIEW, VIEW_ITEM_SERVER_RULES,
                VIEW_ITEM_PLAYERLIST };

// Flips one view switch and moves the splitters as showing or hiding that pane asks.
void ToggleView(ViewItem item, int height, ViewSwitches& views, LayoutState& state,
                const LayoutMetrics& metrics = {});
