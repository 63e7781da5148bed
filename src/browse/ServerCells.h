#pragma once
// What the server list shows in one cell: the text, the picture and the
// colours, read from the record behind a row of the current game's visible
// list.
#include "browse/ListColours.h"
#include "core/ServerInfo.h"

#include <optional>
#include <string>

// Server list columns.
enum ServerColumn : int {
    SERVER_COLUMN_PUNKBUSTER = 0,
    SERVER_COLUMN_PRIVATE = 1,
    SERVER_COLUMN_RANKED = 2,
    SERVER_COLUMN_NAME = 3,
    SERVER_COLUMN_GAME_TYPE = 4,
    SERVER_COLUMN_MAP = 5,
    SERVER_COLUMN_MOD = 6,
    SERVER_COLUMN_PLAYERS = 7,
    SERVER_COLUMN_COUNTRY = 8,
    SERVER_COLUMN_PING = 9,
    SERVER_COLUMN_ADDRESS = 10,
};

// Icon-list pictures of the server list.
inline constexpr int SERVER_IMAGE_PUNKBUSTER = 1;
inline constexpr int SERVER_IMAGE_FAVOURITE = 2;
inline constexpr int SERVER_IMAGE_PASSWORD = 4;
inline constexpr int SERVER_IMAGE_RANKED = 19;

struct SERVER_CELL {
    std::string text;
    int image = -1;       // icon-list picture (columns 0..3), -1 none
    int flag = -1;        // flag-list picture (column 8), -1 none
    double barPercent = -1.0; // the players bar (column 7), -1 none
    LIST_COLOUR textColour = LIST_TEXT_BLACK;
    std::optional<LIST_COLOUR> background; // none: the window colour
};

// The cell of `record` shown in row `row`, column `column` (0..10; other
// columns get the colours only). `game` names the game icon of column 3.
SERVER_CELL ServerCell(const SERVER_INFO& record, int row, int column, int game);

// The cell of row `row` of the current game's visible list; false (and
// `cell` untouched) when the row is outside the list.
bool GetServerCell(int row, int column, SERVER_CELL& cell);
