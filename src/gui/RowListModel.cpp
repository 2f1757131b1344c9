/*
 * Keeps the row texts in one array and tells the attached views of each change. Every change is
 * wrapped in the matching begin and end calls, which let views and persistent indexes follow it.
 * Marks are joined to the text only when data is asked for, so RowText returns the text without
 * them.
 */
#include "gui/RowListModel.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace editusr {

int CRowListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CRowListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= RowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (m_marks) return m_rows[index.row()] + m_marks(index.row());
        return m_rows[index.row()];
    }
    return {};
}

Qt::ItemFlags CRowListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void CRowListModel::SetRows(std::vector<QString> rows) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(static_cast<qsizetype>(rows.size()));
    for (QString& row : rows) m_rows.append(std::move(row));
    endResetModel();
}

void CRowListModel::AppendRow(const QString& text) {
    int row = RowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(text);
    endInsertRows();
}

void CRowListModel::ReplaceRows(int row, int count, std::vector<QString> rows) {
    row = std::clamp(row, 0, RowCount());
    // Clamped against what is left after row: with 10 rows, row 8 and count 5 remove only rows 8
    // and 9.
    count = std::clamp(count, 0, RowCount() - row);
    if (count > 0) {
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        m_rows.remove(row, count);
        endRemoveRows();
    }
    if (!rows.empty()) {
        beginInsertRows(QModelIndex(), row, row + static_cast<int>(rows.size()) - 1);
        // Opens the whole gap with empty strings in one move, then fills it, instead of shifting
        // the tail once per row.
        m_rows.insert(row, static_cast<qsizetype>(rows.size()), QString());
        for (size_t i = 0; i < rows.size(); ++i) m_rows[row + static_cast<qsizetype>(i)] = std::move(rows[i]);
        endInsertRows();
    }
}

void CRowListModel::MarksChanged() {
    // An empty list has no first or last index to name in the signal.
    if (RowCount() > 0) emit dataChanged(index(0), index(RowCount() - 1), {Qt::DisplayRole});
}

void CRowListModel::Clear() {
    SetRows({});
}

QString CRowListModel::RowText(int row) const {
    if (row < 0 || row >= RowCount()) return {};
    return m_rows[row];
}

}  // namespace editusr
