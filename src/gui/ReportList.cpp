#include "gui/ReportList.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

namespace editusr {

CReportList::CReportList(QWidget* parent) : QListView(parent), m_model(this) {
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);  // keeps the layout of very long lists cheap
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
}

int CReportList::SelectedRow() const {
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (first < 0 || index.row() < first) first = index.row();
    }
    return first;
}

void CReportList::SelectRow(int row) {
    if (row < 0 || row >= m_model.RowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    QModelIndex index = m_model.index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void CReportList::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_pressed = true;
    m_pressedRow = index.isValid() ? index.row() : -1;
}

void CReportList::keyPressEvent(QKeyEvent* event) {
    const int before = SelectedRow();
    QListView::keyPressEvent(event);
    const int after = SelectedRow();
    if (after != before) emit RowClicked(after);
}

void CReportList::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    emit RowClicked(m_pressedRow);
}

}  // namespace editusr
