#pragma once
// The server list as a virtual table over the current game's visible list:
// it holds no rows, only a count, and reads each cell from the record when
// the view paints it.
#include <QAbstractTableModel>

class ServerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ServerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The view's row count (the visible list's length after a rebuild).
    void SetRowCount(int count);
    // Repaints every row: records changed under the rows.
    void RefreshRows();

private:
    int m_rows = 0;
};
