#pragma once
// Sharing a list's width among its columns: each column has the width it
// was designed for and the least its content shows in; one column (the
// server name) stretches over what the others leave.
#include <vector>

struct ColumnSpan {
    int least = 0;
    int wanted = 0;
};

// The columns' widths in `width` pixels. The others keep their wanted width
// while the stretching column still gets its own wanted width; else they give
// way, each by its share of what all can spare, down to their least. The
// stretching column takes the rest, and never less than its least.
std::vector<int> FitColumns(const std::vector<ColumnSpan>& columns, int stretching, int width);
