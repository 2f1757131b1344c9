#pragma once
// The rows of a one-column report list: a vector of texts behind a Qt list model, so a list of a hundred
// thousand rows costs one vector and one reset, not a widget item per row.

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace editusr {

class CRowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replaces every row at once.
    void SetRows(std::vector<QString> rows);
    void AppendRow(const QString& text);
    // Removes count rows at row, then inserts rows there: the rows around keep their place in the view
    // and their selection.
    void ReplaceRows(int row, int count, std::vector<QString> rows);
    void Clear();

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // The text of a row; empty for a row that does not exist.
    QString RowText(int row) const;
    const std::vector<QString>& Rows() const { return m_rows; }

private:
    std::vector<QString> m_rows;
};

}  // namespace editusr
