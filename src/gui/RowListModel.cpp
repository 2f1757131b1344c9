#include "gui/RowListModel.h"

#include <utility>

namespace editusr {

int CRowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CRowListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= RowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return m_rows[static_cast<size_t>(index.row())];
    return {};
}

Qt::ItemFlags CRowListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void CRowListModel::SetRows(std::vector<QString> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CRowListModel::AppendRow(const QString& text) {
    int row = RowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(text);
    endInsertRows();
}

void CRowListModel::Clear() {
    SetRows({});
}

QString CRowListModel::RowText(int row) const {
    if (row < 0 || row >= RowCount()) return {};
    return m_rows[static_cast<size_t>(row)];
}

}  // namespace editusr
