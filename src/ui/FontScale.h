#pragma once
// The window's pixel figures were chosen for Tahoma 8 on a 96-dpi screen.
// Linux desktop fonts are wider: a figure is stretched by how much wider the
// average character of the font in use is. Screen density needs nothing
// more here: Qt lays widgets out in device-independent pixels and applies
// the device pixel ratio itself.
class QFont;
class QHeaderView;

// How much wider `font`'s average character is than Tahoma 8's at 96 dpi;
// never below 1, so nothing gets smaller than it was designed.
double FontScale(const QFont& font);

// `pixels` stretched by FontScale(font), rounded.
int ScaledPixels(int pixels, const QFont& font);

// A column's width: its designed `pixels` stretched for the header's font,
// and never narrower than the column's header text.
int FittedColumnWidth(const QHeaderView& header, int column, int pixels);
