#include "ui/ServerListModel.h"

#include "browse/ServerCells.h"
#include "browse/ServerSort.h"

#include "core/GameTable.h"
#include "core/ServerCollection.h"

#include <QColor>

#include <mutex>

namespace {

constexpr int kColumns = SERVER_SORT_COLUMNS;
const char* const kHeaders[kColumns] = {"",    "",        "",         "Servername", "Game Type", "Map",
                                        "Mod", "Players", "Country",  "Response time", "IP"};

QColor ToQColor(const LIST_COLOUR& colour)
{
    return QColor(colour.r, colour.g, colour.b);
}

} // namespace

ServerListModel::ServerListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ServerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ServerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const SERVER_INFO* record = RecordOfRow(index.row());
    if (!record)
        return {};
    if (index.column() < 0 || index.column() >= kColumns)
        return {};
    const SERVER_CELL& cell = CellOf(*record, index.row(), index.column());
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

const SERVER_INFO* ServerListModel::RecordOfRow(int row) const
{
    // A view asks for a dozen roles of each of eleven cells per row; one copy
    // per row keeps the collection's lock (which scan workers need) free.
    const int game = g_currentGame;
    if (row == m_cachedRow && game == m_cachedGame)
        return &m_cachedRecord;
    m_cachedRow = -1;
    if (row < 0 || game < 0 || game >= MAX_GAMES)
        return nullptr;
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    if (static_cast<size_t>(row) >= servers.vVisible.size() ||
        !servers.CopyOutLocked(servers.vVisible[static_cast<size_t>(row)].nIndex, m_cachedRecord))
        return nullptr;
    m_cachedRow = row;
    m_cachedGame = game;
    m_cellMade.fill(false);
    return &m_cachedRecord;
}

const SERVER_CELL& ServerListModel::CellOf(const SERVER_INFO& record, int row, int column) const
{
    const size_t slot = static_cast<size_t>(column);
    if (!m_cellMade[slot]) {
        m_cachedCells[slot] = ServerCell(record, row, column, m_cachedGame);
        m_cellMade[slot] = true;
    }
    return m_cachedCells[slot];
}

void ServerListModel::SetRowCount(int count)
{
    m_cachedRow = -1;
    beginResetModel();
    m_rows = count < 0 ? 0 : count;
    endResetModel();
}

void ServerListModel::AppendRows(int count)
{
    if (count <= m_rows)
        return;
    beginInsertRows(QModelIndex(), m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

void ServerListModel::RefreshRows()
{
    // Views read cells afresh when they repaint; only the row copy is stale.
    m_cachedRow = -1;
}
