#include "ui/ServerListModel.h"

#include "browse/ServerSort.h"
#include "core/GameTable.h"
#include "core/ServerCollection.h"

#include <QColor>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kColumns = SERVER_SORT_COLUMNS;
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
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int ServerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SERVER_INFO& record = m_records[static_cast<size_t>(index.row())];
    const SERVER_CELL cell = ServerCell(record, index.row(), index.column(), m_game);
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

void ServerListModel::ShowList(int game)
{
    beginResetModel();
    m_records.clear();
    m_rowOfIndex.clear();
    m_game = IsGame(game) ? game : -1;
    endResetModel();
    TakeAppendedRows();
}

void ServerListModel::TakeAppendedRows()
{
    if (m_game < 0)
        return;
    std::vector<SERVER_INFO> added;
    {
        SERVER_COLLECTION& servers = GameServers(m_game);
        std::lock_guard<std::mutex> lock(servers.lock);
        SERVER_INFO record;
        for (size_t row = m_records.size(); row < servers.vVisible.size(); ++row) {
            if (servers.CopyOutLocked(servers.vVisible[row].nIndex, record))
                added.push_back(record);
        }
    }
    if (added.empty())
        return;
    const int first = static_cast<int>(m_records.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
    for (SERVER_INFO& record : added) {
        m_rowOfIndex.emplace(record.nIndex, static_cast<int>(m_records.size()));
        m_records.push_back(record);
    }
    endInsertRows();
}

void ServerListModel::UpdateRecords(const std::vector<std::pair<int, int32_t>>& changed)
{
    if (m_game < 0)
        return;
    std::vector<int> rows;
    {
        SERVER_COLLECTION& servers = GameServers(m_game);
        std::lock_guard<std::mutex> lock(servers.lock);
        for (const auto& [game, nIndex] : changed) {
            if (game != m_game)
                continue;
            const auto shown = m_rowOfIndex.find(nIndex);
            if (shown == m_rowOfIndex.end())
                continue;
            if (servers.CopyOutLocked(nIndex, m_records[static_cast<size_t>(shown->second)]))
                rows.push_back(shown->second);
        }
    }
    EmitRowsChanged(std::move(rows));
}

void ServerListModel::UpdateAllRecords()
{
    if (m_game < 0 || m_records.empty())
        return;
    {
        SERVER_COLLECTION& servers = GameServers(m_game);
        std::lock_guard<std::mutex> lock(servers.lock);
        for (SERVER_INFO& record : m_records)
            servers.CopyOutLocked(record.nIndex, record);
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

void ServerListModel::Clear()
{
    ShowList(-1);
}

int32_t ServerListModel::IndexOfRow(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_records.size())
        return -1;
    return m_records[static_cast<size_t>(row)].nIndex;
}

void ServerListModel::EmitRowsChanged(std::vector<int> rows)
{
    if (rows.empty())
        return;
    // Most rows changed (a scan's first answers on a short list): one signal.
    if (rows.size() * 2 > m_records.size()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
        return;
    }
    std::sort(rows.begin(), rows.end());
    size_t first = 0;
    for (size_t i = 1; i <= rows.size(); ++i) {
        if (i < rows.size() && rows[i] == rows[i - 1] + 1)
            continue;
        emit dataChanged(index(rows[first], 0), index(rows[i - 1], kColumns - 1));
        first = i;
    }
}
