#pragma once
// The main window's client area: places the children by the layout
// arithmetic of MainLayout and lets the user drag the three splitters.
#include "browse/MainLayout.h"

#include <QWidget>

#include <array>

class QRubberBand;

struct ClientChildren {
    QWidget* bandBar = nullptr;
    QWidget* filterTree = nullptr;
    QWidget* buddyList = nullptr;
    QWidget* serverList = nullptr;
    QWidget* playerList = nullptr;
    QWidget* ruleList = nullptr;
    QWidget* statusField = nullptr;
    QWidget* progressBar = nullptr;
    QWidget* preview = nullptr;
    QWidget* statusIcon = nullptr;
};

class ClientArea : public QWidget {
    Q_OBJECT
public:
    explicit ClientArea(QWidget* parent = nullptr);

    void SetChildren(const ClientChildren& children) { m_children = children; }

    // Default splitter positions for the current size (a restored window).
    void InitViews();
    // Splitter positions from the last run, taken at a client area of
    // `size`: used once the area has that size again, instead of the defaults.
    void RestoreSplitters(const LayoutState& state, QSize size);
    // Places every child for the current size, splitters and switches.
    void LayoutMainWindow();

    // The layout's vertical figures stretched for the font in use.
    LayoutMetrics Metrics() const;

    ViewSwitches& Views() { return m_views; }
    LayoutState& State() { return m_state; }
    const std::array<LayoutRect, 3>& SplitterRects() const { return m_splitters; }
    bool Dragging() const { return m_dragging >= 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int SplitterAt(const QPoint& point) const;
    void MoveFocusBar(const QPoint& point);

    ClientChildren m_children;
    ViewSwitches m_views;
    LayoutState m_state;
    std::array<LayoutRect, 3> m_splitters{};
    int m_dragging = -1;
    LayoutState m_restored;
    QSize m_restoredSize; // invalid when nothing waits to be restored
    QRubberBand* m_focusBar = nullptr;
};
