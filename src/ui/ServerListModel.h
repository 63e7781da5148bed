#pragma once
// The server list: a table over the current game's visible list as it was
// last taken (the rows are the model's own, so a view never reads a list
// another thread is changing). Cells are read from the records when a view
// asks; the engine's batches say which records changed, and each becomes
// dataChanged for its rows.
#include <QAbstractTableModel>
#include <QIcon>

#include "browse/ServerCells.h"
#include "core/ServerInfo.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

inline constexpr int SERVER_CELL_COLUMNS = 11;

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
    // These records changed; rows not shown are skipped.
    void UpdateRecords(const std::vector<std::pair<int, int32_t>>& changed);
    // Every shown record may have changed.
    void UpdateAllRecords();
    void Clear();

    // The game shown, -1 when none.
    int Game() const { return m_game; }
    // nIndex of the record in `row`, -1 outside the list.
    int32_t IndexOfRow(int row) const;

private:
    void EmitRowsChanged(std::vector<int> rows);
    // The cell of a shown row. A view asks each cell for a dozen roles, row
    // by row, so the record and cells of the last row asked are kept until
    // it or the list changes; one copy per row keeps the collection's lock
    // (which scan workers need) free.
    const SERVER_CELL* CellOf(int row, int column) const;
    void ForgetCells() const { m_cellRow = -1; }

    int m_game = -1;
    std::vector<int32_t> m_rows; // nIndex of each row
    std::unordered_map<int32_t, int> m_rowOfIndex;
    std::function<QIcon(int)> m_icons;
    mutable int m_cellRow = -1;
    mutable SERVER_INFO m_cellRecord{};
    mutable std::array<SERVER_CELL, SERVER_CELL_COLUMNS> m_cells;
    mutable std::bitset<SERVER_CELL_COLUMNS> m_cellMade;
};
