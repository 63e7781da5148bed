#pragma once
// The colour rules of the main window's lists as data, so the widgets that
// paint them hold no rules of their own.
#include "core/ServerInfo.h"

#include <cstdint>
#include <optional>

struct LIST_COLOUR {
    uint8_t r, g, b;
    friend bool operator==(const LIST_COLOUR&, const LIST_COLOUR&) = default;
};

inline constexpr LIST_COLOUR LIST_ROW_SHADE{202, 221, 250};   // even rows of every list
inline constexpr LIST_COLOUR LIST_TEXT_BLACK{0, 0, 0};
inline constexpr LIST_COLOUR LIST_TEXT_UNANSWERED{140, 140, 140};
inline constexpr LIST_COLOUR LIST_TEXT_NO_ANSWER{255, 0, 0};   // dwPing 9999

// The shade for even rows (0, 2, 4, ...); none (the window colour) for odd rows.
std::optional<LIST_COLOUR> ListRowBackground(int row);

// Text colour of a server list row: red when dwPing is 9999, else grey while
// the server has not answered, else black.
LIST_COLOUR ServerTextColour(const SERVER_INFO& record);

// Fill of the players bar in percent: nPlayers / nMaxPlayers x 100 clamped
// to 0..100. No public slots: full with players, empty without.
double PlayersBarPercent(int32_t players, int32_t maxPlayers);

// Filled width in pixels of a bar `barWidth` wide (its frame takes 2).
int PlayersBarFilledWidth(int barWidth, double percent);

// Colour of pixel column `i` (from the bar's left edge) of the filled part:
// green turning red as the bar grows.
LIST_COLOUR PlayersBarColumnColour(int i);
