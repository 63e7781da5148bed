/*
 * Serves a game's visible list to Qt's views from a private copy of the record indexes. ShowList
 * starts the copy over and TakeAppendedRows extends it, while data() goes through CellOf, which
 * copies a record under the collection's lock and builds its cells on demand. The update methods
 * drop that one-row cache before they emit dataChanged, because views answer the signal by asking
 * data() again. No signal is sent while the lock is held.
 */
#include "ui/ServerListModel.h"

#include "browse/ServerSort.h"
#include "core/GameTable.h"
#include "core/ServerCollection.h"

#include <QColor>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kColumns = SERVER_CELL_COLUMNS;
// A column number means the same column in the cells, the headers and the sort, so the counts have
// to change together.
static_assert(SERVER_CELL_COLUMNS == SERVER_SORT_COLUMNS);
const char* const kHeaders[kColumns] = {"",    "",        "",         "Servername", "Game Type", "Map",
                                        "Mod", "Players", "Country",  "Response time", "IP"};

QColor ToQColor(const LIST_COLOUR& colour)
{
    return QColor(colour.r, colour.g, colour.b);
}

bool IsGame(int game)
{
    return game >= 0 && game < MAX_GAMES;
}

} // namespace

ServerListModel::ServerListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ServerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ServerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const
{
    // Besides invalid indexes this rejects rows past the end, so CellOf can use the row on m_rows
    // unchecked. Rows exist only while m_game is a valid game, which CellOf relies on too.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SERVER_CELL* shown = CellOf(index.row(), index.column());
    if (!shown)
        return {};
    const SERVER_CELL& cell = *shown;
    switch (role) {
    case Qt::DisplayRole:
        // The players cell draws its own text over the bar.
        return cell.barPercent >= 0 ? QVariant() : QVariant(QString::fromLatin1(cell.text.c_str()));
    case Qt::ToolTipRole:
        return QString::fromLatin1(cell.text.c_str());
    case Qt::ForegroundRole:
        return ToQColor(cell.textColour);
    case Qt::BackgroundRole:
        return cell.background ? QVariant(ToQColor(*cell.background)) : QVariant();
    case Qt::DecorationRole:
        return cell.image >= 0 && m_icons ? QVariant(m_icons(cell.image)) : QVariant();
    case SERVER_ROLE_BAR_PERCENT:
        return cell.barPercent;
    case SERVER_ROLE_BAR_TEXT:
        return QString::fromLatin1(cell.text.c_str());
    case SERVER_ROLE_FLAG:
        return cell.flag;
    default:
        return {};
    }
}

QVariant ServerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return {};
    return QString::fromLatin1(kHeaders[section]);
}

void ServerListModel::SetIconSource(std::function<QIcon(int)> icons)
{
    m_icons = std::move(icons);
}

// Asking for row 5, column 3 copies the record and builds one cell; column 4 of row 5 then builds
// from the same copy without the lock, and row 6 copies anew. The pointer leads into m_cells, so
// its content holds only until another row is asked for or the cell is rebuilt.
const SERVER_CELL* ServerListModel::CellOf(int row, int column) const
{
    if (row != m_cellRow) {
        SERVER_COLLECTION& servers = GameServers(m_game);
        std::lock_guard<std::mutex> lock(servers.lock);
        // On failure m_cellRow is not moved to this row, so the next request for it tries the copy
        // again.
        if (!servers.CopyOutLocked(m_rows[static_cast<size_t>(row)], m_cellRecord))
            return nullptr; // the collection was emptied; a new list is on its way
        m_cellRow = row;
        // The cells still hold the previous row; clearing the marks makes each one be rebuilt
        // before it is handed out.
        m_cellMade.reset();
    }
    const size_t slot = static_cast<size_t>(column);
    if (!m_cellMade[slot]) {
        m_cells[slot] = ServerCell(m_cellRecord, row, column, m_game);
        m_cellMade[slot] = true;
    }
    return &m_cells[slot];
}

void ServerListModel::ShowList(int game)
{
    // The same row number may stand for another record after the reset, so a kept row must not
    // outlive it.
    ForgetCells();
    beginResetModel();
    m_rows.clear();
    m_rowOfIndex.clear();
    m_game = IsGame(game) ? game : -1;
    endResetModel();
    // Runs after endResetModel because it announces the rows as an insertion of its own. With no
    // game it returns at once and the table stays empty.
    TakeAppendedRows();
}

void ServerListModel::TakeAppendedRows()
{
    if (m_game < 0)
        return;
    // The new indexes are collected first and announced after the lock is released: a view
    // reacting to the insertion may call data(), and CellOf locks the same non-recursive mutex.
    std::vector<int32_t> added;
    {
        SERVER_COLLECTION& servers = GameServers(m_game);
        std::lock_guard<std::mutex> lock(servers.lock);
        // With 40 rows held and 43 visible, entries 40 to 42 are taken. The first 40 are not
        // compared, so a list that was reordered or replaced needs ShowList.
        for (size_t row = m_rows.size(); row < servers.vVisible.size(); ++row)
            added.push_back(servers.vVisible[row].nIndex);
    }
    if (added.empty())
        return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
    for (int32_t nIndex : added) {
        // emplace keeps the first row should an index occur twice.
        m_rowOfIndex.emplace(nIndex, static_cast<int>(m_rows.size()));
        m_rows.push_back(nIndex);
    }
    endInsertRows();
}

void ServerListModel::UpdateRecords(const std::vector<std::pair<int, int32_t>>& changed)
{
    std::vector<int> rows;
    for (const auto& [game, nIndex] : changed) {
        if (game != m_game)
            continue;
        const auto shown = m_rowOfIndex.find(nIndex);
        if (shown == m_rowOfIndex.end())
            continue;
        rows.push_back(shown->second);
        // Has to happen before the signal, or the view would be given the old copy again.
        if (shown->second == m_cellRow)
            ForgetCells();
    }
    EmitRowsChanged(std::move(rows));
}

void ServerListModel::UpdateAllRecords()
{
    ForgetCells();
    // An empty table has no valid corner indexes to report.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

void ServerListModel::Clear()
{
    ShowList(-1);
}

int32_t ServerListModel::IndexOfRow(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return -1;
    return m_rows[static_cast<size_t>(row)];
}

void ServerListModel::EmitRowsChanged(std::vector<int> rows)
{
    if (rows.empty())
        return;
    // Most rows changed (a scan's first answers on a short list): one signal.
    if (rows.size() * 2 > m_rows.size()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
        return;
    }
    // Sorted rows are joined into runs: 2, 3, 4, 7 gives one signal for 2 to 4 and one for 7. The
    // loop goes one step past the end to send the last run. A row listed twice is merely signalled
    // twice.
    std::sort(rows.begin(), rows.end());
    size_t first = 0;
    for (size_t i = 1; i <= rows.size(); ++i) {
        if (i < rows.size() && rows[i] == rows[i - 1] + 1)
            continue;
        emit dataChanged(index(rows[first], 0), index(rows[i - 1], kColumns - 1));
        first = i;
    }
}
