#pragma once
// A read-only table of texts with fixed headers: the player and the rule list
// of the selected server. Replaced whole when the server is read again.
#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TextTableModel(QStringList headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Each row holds one text per header; missing cells read empty.
    void SetRows(std::vector<QStringList> rows);
    void Clear() { SetRows({}); }

private:
    QStringList m_headers;
    std::vector<QStringList> m_rows;
};
