/*
 * Builds what one cell of the server list shows: text, image, flag, bar and colours. GetServerCell
 * turns a visible row into a record, copied out under the collection's lock, and passes the copy
 * to ServerCell. That sets the colours, which depend on the row and the record, and lets
 * FillColumn add what belongs to the column. Whatever a column does not set keeps the default of
 * SERVER_CELL.
 */
#include "browse/ServerCells.h"

#include "browse/DisplayText.h"
#include "browse/PlayerSlots.h"
#include "core/GameTable.h"
#include "core/Text.h"
#include "landivo/CountryFlags.h"
#include "protocol/ColorCodes.h"
#include "protocol/GameTypes.h"
#include "core/ServerCollection.h"
#include "storage/Settings.h"

#include <cstdio>
#include <mutex>

namespace {

constexpr int kServerNameRoom = 100; // at most 99 characters
constexpr int kPlayersRoom = 150;    // at most 149 characters

// "players/all slots+(private slots)+Bots[bots]": all slots include the
// private ones, so the first number never exceeds the second.
std::string PlayersText(const SERVER_INFO& r, const PLAYER_SLOTS& slots)
{
    char text[kPlayersRoom];
    // For example "10/20+(4)+Bots[2]"; snprintf cuts a longer text to the buffer and still
    // terminates it.
    std::snprintf(text, sizeof(text), "%d/%d+(%d)+Bots[%d]", slots.players, slots.allSlots,
                  slots.privateSlots, r.cBots);
    return text;
}

std::string GameTypeText(const SERVER_INFO& r)
{
    // A game type text in the record wins; the name looked up by game and number is only the
    // fallback.
    if (r.szGameType[0] != '\0')
        return DisplayText(FieldText(r.szGameType));
    return GameTypeName(r.cGameIndex, r.wGameType);
}

void FillColumn(SERVER_CELL& cell, const SERVER_INFO& r, int column, int game)
{
    switch (column) {
    case SERVER_COLUMN_PUNKBUSTER:
        if (r.bPunkBuster)
            cell.image = SERVER_IMAGE_PUNKBUSTER;
        break;
    case SERVER_COLUMN_PRIVATE:
        if (r.bNeedPass)
            cell.image = SERVER_IMAGE_PASSWORD;
        break;
    case SERVER_COLUMN_RANKED:
        if (r.bRanked)
            cell.image = SERVER_IMAGE_RANKED;
        break;
    case SERVER_COLUMN_NAME: {
        // The column has room for one image, so a favourite's mark replaces the game's icon.
        cell.image = r.bFavorite ? SERVER_IMAGE_FAVOURITE : GameIconIndex(game);
        char name[kServerNameRoom];
        // The colour codes go first, so the 99 characters are spent on the visible name, and
        // DisplayText then works on plain text.
        RemoveColorCodesEx(r.szServerName, name, kServerNameRoom);
        cell.text = DisplayText(name);
        break;
    }
    case SERVER_COLUMN_GAME_TYPE:
        cell.text = GameTypeText(r);
        break;
    case SERVER_COLUMN_MAP:
        cell.text = DisplayText(FieldText(r.szMapName));
        break;
    case SERVER_COLUMN_MOD:
        cell.text = DisplayText(FieldText(r.szMod));
        break;
    case SERVER_COLUMN_PLAYERS: {
        // Text and bar share one reading of the slots, so they agree: 10 of 20 slots fills the bar
        // to 50 percent, private slots included.
        const PLAYER_SLOTS slots = PlayerSlotsOf(r);
        cell.text = PlayersText(r, slots);
        cell.barPercent = PlayersBarPercent(slots.players, slots.allSlots);
        break;
    }
    case SERVER_COLUMN_COUNTRY:
        // The flag comes from the country code whichever form of the name the setting selects.
        cell.flag = static_cast<int>(CountryFlagIndex(r.szCountryCode));
        cell.text = DisplayText(AppSettings.ShortCountryNameEnable ? FieldText(r.szCountryCode)
                                                                   : FieldText(r.szCountry));
        break;
    case SERVER_COLUMN_PING:
        cell.text = std::to_string(r.dwPing);
        break;
    case SERVER_COLUMN_ADDRESS:
        cell.text = std::string(FieldText(r.szAddress)) + ':' + std::to_string(r.nPort);
        break;
    // An unknown column is no error: the cell keeps its colours and stays otherwise empty.
    default:
        break;
    }
}

} // namespace

SERVER_CELL ServerCell(const SERVER_INFO& record, int row, int column, int game)
{
    SERVER_CELL cell;
    cell.textColour = ServerTextColour(record);
    cell.background = ListRowBackground(row);
    FillColumn(cell, record, column, game);
    return cell;
}

bool GetServerCell(int row, int column, SERVER_CELL& cell)
{
    // Read once, so that the range check, the collection and the icon all use the same game even
    // if the selection changes meanwhile.
    const int game = g_currentGame;
    if (row < 0 || game < 0 || game >= MAX_GAMES)
        return false;
    SERVER_COLLECTION& servers = GameServers(game);
    SERVER_INFO record;
    {
        std::lock_guard<std::mutex> lock(servers.lock);
        // Checked under the lock, because the visible list may have become shorter since the
        // caller learned its row count.
        if (static_cast<size_t>(row) >= servers.vVisible.size())
            return false;
        // The visible list holds indexes, not records, so the lookup and the copy must happen
        // under the same lock. On failure the caller's cell is left untouched.
        if (!servers.CopyOutLocked(servers.vVisible[static_cast<size_t>(row)].nIndex, record))
            return false;
    }
    // The lock is already released here; formatting needs only the copy and does not hold up other
    // users of the collection.
    cell = ServerCell(record, row, column, game);
    return true;
}
