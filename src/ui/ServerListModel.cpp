#include "ui/ServerListModel.h"

#include "core/GameTable.h"
#include "core/Text.h"
#include "protocol/ColorCodes.h"
#include "protocol/ServerCollection.h"

#include <mutex>

namespace {

constexpr int kColumns = 11;
const char* const kHeaders[kColumns] = {"",    "",        "",         "Servername", "Game Type", "Map",
                                        "Mod", "Players", "Country",  "Response time", "IP"};

// The record shown in `row` of the current game's visible list.
bool RecordOfRow(int row, SERVER_INFO& out)
{
    const int game = g_currentGame;
    if (game < 0 || game >= MAX_GAMES || row < 0)
        return false;
    SERVER_COLLECTION& servers = GameServers(game);
    std::lock_guard<std::mutex> lock(servers.lock);
    if (static_cast<size_t>(row) >= servers.vVisible.size())
        return false;
    return servers.CopyOutLocked(servers.vVisible[static_cast<size_t>(row)].nIndex, out);
}

QString CellText(const SERVER_INFO& s, int column)
{
    switch (column) {
    case 3: {
        char plain[sizeof(s.szServerName)];
        RemoveColorCodes(std::string(FieldText(s.szServerName)).c_str(), plain, sizeof(plain));
        return QString::fromLatin1(plain);
    }
    case 5:
        return QString::fromLatin1(FieldText(s.szMapName).data(), static_cast<int>(FieldText(s.szMapName).size()));
    case 6:
        return QString::fromLatin1(FieldText(s.szMod).data(), static_cast<int>(FieldText(s.szMod).size()));
    case 7:
        return QString("%1/%2").arg(s.nPlayers).arg(s.nMaxPlayers);
    case 9:
        return QString::number(s.dwPing);
    case 10:
        return QString("%1:%2").arg(QString::fromLatin1(FieldText(s.szAddress).data(),
                                                         static_cast<int>(FieldText(s.szAddress).size())))
            .arg(s.nPort);
    default:
        return QString();
    }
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
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    SERVER_INFO record;
    if (!RecordOfRow(index.row(), record))
        return {};
    return CellText(record, index.column());
}

QVariant ServerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return {};
    return QString::fromLatin1(kHeaders[section]);
}

void ServerListModel::SetRowCount(int count)
{
    beginResetModel();
    m_rows = count < 0 ? 0 : count;
    endResetModel();
}

void ServerListModel::RefreshRows()
{
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, kColumns - 1));
}
