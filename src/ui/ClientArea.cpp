/*
 * Turns the window size, the splitter positions and the view switches into child geometry, and
 * lets the mouse change those positions. m_state holds the positions; they come from the defaults,
 * from a restored run or from a finished drag, and LayoutMainWindow then applies them. That call
 * also refreshes m_splitters, which the mouse handlers use for hit tests, so any change to m_state
 * or the switches needs it afterwards. During a drag only the rubber band moves; the children
 * follow on release.
 */
#include "ui/ClientArea.h"

#include "ui/FontScale.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int kRuleRowsShown = 6;
// Between a rule row's text lines, as designed.
constexpr int kRuleRowPadding = 4;

// The rule list's height for its header, six rows in its own font and the
// scroll bar its columns need: the designed figure only fits Tahoma 8.
int RuleListHeight(QWidget* widget)
{
    auto* view = qobject_cast<QTreeView*>(widget);
    if (!view)
        return LAYOUT_RULE_LIST_HEIGHT;
    // A row is as tall as the larger of text and icon, plus padding. With 16 pixels for both and
    // an unscaled padding of 4 a row takes 20, so six take 120; a 24-pixel header, a 1-pixel frame
    // on both sides and a 14-pixel scroll bar bring the list to 160.
    const int row = std::max(view->fontMetrics().height(), view->iconSize().height()) +
                    ScaledPixels(kRuleRowPadding, view->font());
    const int header = view->isHeaderHidden() ? 0 : view->header()->sizeHint().height();
    return 2 * view->frameWidth() + header + kRuleRowsShown * row +
           view->horizontalScrollBar()->sizeHint().height();
}

// A child that was never set is skipped, and a rectangle without width or height hides the widget
// even when its switch is on.
void Place(QWidget* widget, const LayoutRect& rect, bool shown = true)
{
    if (!widget)
        return;
    widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
    widget->setVisible(shown && rect.width > 0 && rect.height > 0);
}

} // namespace

ClientArea::ClientArea(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is down, and the cursor could not
    // change when hovering over a splitter.
    setMouseTracking(true);
    m_focusBar = new QRubberBand(QRubberBand::Line, this);
}

LayoutMetrics ClientArea::Metrics() const
{
    return ScaledLayoutMetrics(FontScale(font()));
}

void ClientArea::InitViews()
{
    m_state = ::InitViews(width(), height(), RuleListHeight(m_children.ruleList), Metrics());
}

void ClientArea::RestoreSplitters(const LayoutState& state, QSize size)
{
    m_restored = state;
    m_restoredSize = size;
    // If the area already has the wanted size, no resize event may follow to pick the positions
    // up, so they are applied here and the waiting size is made invalid.
    if (this->size() == size) {
        m_state = state;
        m_restoredSize = QSize();
        LayoutMainWindow();
    }
}

void ClientArea::LayoutMainWindow()
{
    const int w = width();
    const int h = height();
    const LayoutMetrics metrics = Metrics();
    // The first pass yields the rectangles that UpdateSplitterRects needs; that call may correct
    // m_state, so the layout is computed again before any child is placed.
    MainLayout layout = ::LayoutMainWindow(w, h, m_state, m_views, metrics);
    m_splitters = UpdateSplitterRects(w, h, m_state, layout, metrics);
    layout = ::LayoutMainWindow(w, h, m_state, m_views, metrics); // the positions may have been pulled back

    Place(m_children.bandBar, layout.bandBar);
    Place(m_children.filterTree, layout.filterTree);
    Place(m_children.buddyList, layout.buddyList, layout.buddyListShown);
    Place(m_children.serverList, layout.serverList);
    Place(m_children.playerList, layout.playerList, layout.playerListShown);
    Place(m_children.ruleList, layout.ruleList, layout.ruleListShown);
    Place(m_children.statusField, layout.statusField);
    Place(m_children.progressBar, layout.progressBar);
    Place(m_children.preview, layout.preview, layout.previewShown);
    Place(m_children.statusIcon, layout.statusIcon);
    // Taken once more from the final layout, so that the hit areas match the children as placed
    // and not the first pass.
    m_splitters = UpdateSplitterRects(w, h, m_state, layout, metrics);
}

void ClientArea::resizeEvent(QResizeEvent*)
{
    // A window resized in its normal state (by its border, or restored)
    // starts from the default positions again; maximized keeps them.
    const Qt::WindowStates state = window()->windowState();
    // Tested before the defaults, which would otherwise overwrite the restored positions. Resizes
    // to other sizes on the way leave them waiting; the first match uses them up, so a later
    // return to that size gets no special treatment.
    if (m_restoredSize.isValid() && size() == m_restoredSize) {
        m_state = m_restored;
        m_restoredSize = QSize();
    } else if (!(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        InitViews();
    }
    LayoutMainWindow();
}

// The index found doubles as the SplitterId, so the order of m_splitters must follow that enum.
// Where areas overlap the lower index wins, and -1 means no splitter.
int ClientArea::SplitterAt(const QPoint& point) const
{
    for (int i = 0; i < static_cast<int>(m_splitters.size()); ++i) {
        if (m_splitters[static_cast<size_t>(i)].Contains(point.x(), point.y()))
            return i;
    }
    return -1;
}

void ClientArea::MoveFocusBar(const QPoint& point)
{
    const LayoutRect& hit = m_splitters[static_cast<size_t>(m_dragging)];
    // A refused point leaves the bar at its last accepted place, so it stops at the limit while
    // the mouse goes on. Otherwise it follows on one axis only: x for the pane splitter, y for the
    // others. Needs m_dragging to be a valid index.
    if (!SplitterDragAccepts(static_cast<SplitterId>(m_dragging), point.x(), point.y(), height(), Metrics()))
        return;
    if (m_dragging == SPLITTER_PANES)
        m_focusBar->setGeometry(point.x(), hit.y, 4, hit.height);
    else
        m_focusBar->setGeometry(hit.x, point.y(), hit.width, 4);
}

void ClientArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_dragging >= 0 && (event->buttons() & Qt::LeftButton)) {
        MoveFocusBar(point);
        return;
    }
    const int splitter = SplitterAt(point);
    if (splitter < 0)
        unsetCursor();
    else
        setCursor(splitter == SPLITTER_PANES ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void ClientArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int splitter = SplitterAt(event->position().toPoint());
    if (splitter < 0)
        return;
    m_dragging = splitter;
    const LayoutRect& hit = m_splitters[static_cast<size_t>(splitter)];
    m_focusBar->setGeometry(hit.x, hit.y, hit.width, hit.height);
    m_focusBar->show();
    // Keeps moves and the release coming here while the pointer is over a child view;
    // mouseReleaseEvent must give the mouse back.
    grabMouse();
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_dragging < 0)
        return;
    const QPoint point = event->position().toPoint();
    // The one place where a drag changes m_state, using the release point and not the bar's last
    // position.
    ReleaseSplitter(static_cast<SplitterId>(m_dragging), point.x(), point.y(), height(), m_state, Metrics());
    m_restoredSize = QSize(); // the user's own positions from now on
    m_dragging = -1;
    m_focusBar->hide();
    releaseMouse();
    LayoutMainWindow(); // lays out again without resetting the positions
}
