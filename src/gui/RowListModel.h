#pragma once
// The rows of a one-column report list: a list of texts behind a Qt list model, so a list of a hundred
// thousand rows costs one array and one reset, not a widget item per row. The texts are kept in a QList,
// which moves a QString as plain bytes: rows inserted or removed in the middle cost one memory move.

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <functional>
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

    // Text shown after a row's own text (a user's states), asked for each row as it is painted: the rows'
    // texts stay as set. MarksChanged repaints them after the records behind them changed.
    void SetMarks(std::function<QString(int row)> marks) { m_marks = std::move(marks); }
    void MarksChanged();

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // The text of a row; empty for a row that does not exist.
    QString RowText(int row) const;

private:
    QList<QString> m_rows;
    std::function<QString(int)> m_marks;
};

}  // namespace editusr
