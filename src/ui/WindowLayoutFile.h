#pragma once
// The window's layout between runs, in "layout.ini" beside the settings:
// the normal-state geometry, whether it was maximised, the splitter
// positions with the client size they belong to, and the server list's
// column widths.
#include "browse/MainLayout.h"

#include <QRect>
#include <QSize>

#include <optional>
#include <string>
#include <vector>

struct WindowLayout {
    QRect normalGeometry; // frame-less geometry of the normal state
    bool maximized = false;
    QSize clientSize;     // the client area the splitter positions were taken at
    LayoutState splitters;
    std::vector<int> columnWidths;
    bool shortCountryNames = false; // the Country column's width follows this setting
};

void SaveWindowLayout(const std::string& path, const WindowLayout& layout);

// Nothing when the file is missing or incomplete.
std::optional<WindowLayout> LoadWindowLayout(const std::string& path);

// Whether `geometry` lies wholly on one of the screens' available areas.
bool FitsOnAScreen(const QRect& geometry);
