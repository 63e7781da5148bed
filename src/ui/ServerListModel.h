#pragma once
// The server list as a virtual table over the current game's visible list:
// it holds no rows, only a count, and reads each cell from the record when
// the view paints it.
#include <QAbstractTableModel>
#include <QIcon>

#include "browse/ServerCells.h"
#include "core/ServerInfo.h"

#include <array>

#include <functional>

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

    // The view's row count (the visible list's length after a rebuild).
    void SetRowCount(int count);
    // Rows were added at the end of the visible list (count: its new length).
    void AppendRows(int count);
    // Records changed under the rows: forget the row copy (the view repaints).
    void RefreshRows();

private:
    // The record shown in `row` of the current game's visible list; null
    // when the row is outside it.
    const SERVER_INFO* RecordOfRow(int row) const;
    // The cell of the cached row, made once per column.
    const SERVER_CELL& CellOf(const SERVER_INFO& record, int row, int column) const;

    int m_rows = 0;
    mutable int m_cachedRow = -1;
    mutable int m_cachedGame = -1;
    mutable SERVER_INFO m_cachedRecord{};
    mutable std::array<SERVER_CELL, 11> m_cachedCells;
    mutable std::array<bool, 11> m_cellMade{};
    std::function<QIcon(int)> m_icons;
};
