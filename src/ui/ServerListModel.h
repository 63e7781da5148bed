#pragma once
// The server list: a table over copies of the current game's visible records,
// in the visible list's order. The copies change only through the calls
// below, each of which tells the views what changed, so a view never reads a
// list another thread is changing and never shows a stale record.
#include <QAbstractTableModel>
#include <QIcon>

#include "browse/ServerCells.h"
#include "core/ServerInfo.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// Data the delegate draws itself: the players bar, its text, the flag.
enum ServerListRole {
    SERVER_ROLE_BAR_PERCENT = Qt::UserRole + 1, // double, -1 when the cell has no bar
    SERVER_ROLE_BAR_TEXT,                       // the players text drawn over the bar
    SERVER_ROLE_FLAG,                           // flag picture index, -1 none
};

class ServerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ServerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Where the cells' pictures come from (the icon list by number).
    void SetIconSource(std::function<QIcon(int)> icons);

    // Reads `game`'s visible list afresh (a rebuild, sort or search replaced it).
    void ShowList(int game);
    // Takes the rows appended to the shown game's visible list since the last read.
    void TakeAppendedRows();
    // Reads these records again; rows not shown are skipped.
    void UpdateRecords(const std::vector<std::pair<int, int32_t>>& changed);
    // Reads every shown record again.
    void UpdateAllRecords();
    void Clear();

    // The game shown, -1 when none.
    int Game() const { return m_game; }
    // nIndex of the record in `row`, -1 outside the list.
    int32_t IndexOfRow(int row) const;

private:
    void EmitRowsChanged(std::vector<int> rows);

    int m_game = -1;
    std::vector<SERVER_INFO> m_records;
    std::unordered_map<int32_t, int> m_rowOfIndex;
    std::function<QIcon(int)> m_icons;
};
