/*
 * Adds up the fixed columns' wanted and least widths, finds how much of the difference fits, and
 * shares it out in proportion.
 */
#include "browse/ColumnFit.h"

#include <algorithm>
#include <cstddef>

std::vector<int> FitColumns(const std::vector<ColumnSpan>& columns, int stretching, int width)
{
    std::vector<int> widths(columns.size(), 0);
    // A negative index turns into a huge one that matches no column, so no column stretches.
    const auto stretch = static_cast<size_t>(stretching);
    int wanted = 0;
    int least = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i == stretch)
            continue;
        wanted += columns[i].wanted;
        least += columns[i].least;
    }
    const int room = width - (stretch < columns.size() ? columns[stretch].wanted : 0);
    const int spare = wanted - least;
    // How much of its spare width each column keeps: all, a share, or none.
    const int kept = std::clamp(room - least, 0, spare);
    int used = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i == stretch)
            continue;
        const int ownSpare = columns[i].wanted - columns[i].least;
        // With least/wanted 20/60 and 30/50, a stretching column wanting 100 and width 180, room
        // is 80 and kept 30 of 60, giving 40 and 40. Fractions are dropped and fall to the
        // stretching column.
        const int keep = spare > 0 ? static_cast<int>(static_cast<long long>(ownSpare) * kept / spare) : 0;
        widths[i] = columns[i].least + keep;
        used += widths[i];
    }
    if (stretch < columns.size())
        widths[stretch] = std::max(columns[stretch].least, width - used);
    return widths;
}
