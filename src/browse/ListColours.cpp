/*
 * Colour and size rules for list rows and the players bar, kept free of stored state, so each
 * result depends on the arguments alone.
 */
#include "browse/ListColours.h"

#include <algorithm>
#include <cmath>

std::optional<LIST_COLOUR> ListRowBackground(int row)
{
    if (row % 2 == 0)
        return LIST_ROW_SHADE;
    return std::nullopt;
}

LIST_COLOUR ServerTextColour(const SERVER_INFO& record)
{
    if (record.dwPing == PING_NO_ANSWER)
        return LIST_TEXT_NO_ANSWER;
    if (record.bAnswered == 0)
        return LIST_TEXT_UNANSWERED;
    return LIST_TEXT_BLACK;
}

double PlayersBarPercent(int32_t players, int32_t maxPlayers)
{
    const double percent = static_cast<double>(players) / static_cast<double>(maxPlayers) * 100.0;
    // std::clamp would let NaN through, so it is caught first; players on 0 slots give infinity,
    // which clamps to 100.
    if (std::isnan(percent)) // 0 of 0 slots
        return 0.0;
    return std::clamp(percent, 0.0, 100.0);
}

int PlayersBarFilledWidth(int barWidth, double percent)
{
    return std::max(0, static_cast<int>(static_cast<double>(barWidth - 2) * percent / 100.0));
}

LIST_COLOUR PlayersBarColumnColour(int i)
{
    // Red is capped from column 128 and green from 113; uncapped values would wrap in the cast to
    // uint8_t.
    return LIST_COLOUR{static_cast<uint8_t>(std::min(2 * i, 255)),
                       static_cast<uint8_t>(std::max(225 - 2 * i, 0)), 0};
}
