#pragma once
// The program's pictures: the 29-image icon list of the lists and the tree
// (their numbers are fixed roles), the toolbar pictures and the country flags.
#include <QIcon>
#include <QPixmap>

inline constexpr int ICON_LIST_SIZE = 29;

// Registers the bundled pictures (they live in a static library); call once
// before the first picture is asked for.
void InitIconResources();

// Picture `index` of the icon list; a null icon outside 0..28.
QIcon IconListImage(int index);

// Toolbar pictures by role.
enum class ToolbarImage { Refresh, Stop, RefreshFiltered, Options, Find, AddFavourite, QuickConnect, NewVersion };
QIcon ToolbarIcon(ToolbarImage image);

// Reads the 176 flag pictures "flags/flag_<code>.gif" beside the executable,
// in code order, once (GUI thread). A missing file keeps its position empty.
void LoadCountryFlags();

// Flag picture `index` (0..175); a null pixmap when missing or out of range.
QPixmap CountryFlag(int index);
// The same for a screen of device pixel ratio `ratio`: enlarged once per ratio.
QPixmap CountryFlag(int index, qreal ratio);

// The program's own icon (window and tray).
QIcon ProgramIcon();
