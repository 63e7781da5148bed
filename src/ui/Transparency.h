#pragma once
// Window see-through in percent of opacity, as the options set it.
class QWidget;

inline constexpr int kMinimumOpacity = 30; // below this a window is hard to find again

// Applies `percent` to the window (raised to kMinimumOpacity when below it);
// returns the percent applied.
int ApplyTransparency(QWidget* window, int percent);
