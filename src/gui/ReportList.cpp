/*
 * Shows the rows of a CRowListModel as a plain list and turns presses and keys into RowClicked. A
 * left press stores its row and the release reports it; a key reports when SelectedRow differs
 * afterwards. HoldRowsForPress, called before a press arrives, notes the visible rows, and
 * mousePressEvent then compares the held row with the one now under the pointer. If they differ,
 * the view's own mouse handling is bypassed until the left button is released.
 */
#include "gui/ReportList.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

namespace editusr {

CReportList::CReportList(QWidget* parent) : QTableView(parent), m_model(this) {
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);  // Tab leaves the list
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FitRowHeight();
}

void CReportList::FitRowHeight() {
    // One line of the list's font with a little room, as a list of text rows has it.
    const int height = fontMetrics().height() + 2;
    // The header's own minimum could be taller than one line of text, so it is lowered before the
    // height is set.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

void CReportList::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitRowHeight();
}

int CReportList::SelectedRow() const {
    const QModelIndex current = currentIndex();
    // The current row need not be selected: with rows 2, 5 and 7 selected and 5 current, a
    // Ctrl-click on 5 deselects it but leaves it current, and the answer becomes 2.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex())) return current.row();
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (first < 0 || index.row() < first) first = index.row();
    }
    return first;
}

std::vector<int> CReportList::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    // The selection model gives no promise of row order, so the rows are sorted here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CReportList::SetSelectMode(bool on) {
    setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::ExtendedSelection);
}

void CReportList::SelectRow(int row) {
    if (row < 0 || row >= m_model.RowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    QModelIndex index = m_model.index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void CReportList::HoldRowsForPress() {
    m_heldRows.clear();
    m_holding = true;
    const QRect view = viewport()->rect();
    const int first = rowAt(view.top());
    if (first >= 0) {
        // The walk stops below the viewport, so its cost depends on the rows in view, not on the
        // length of the list.
        for (int row = first; row < m_model.RowCount(); ++row) {
            const QModelIndex index = m_model.index(row);
            const QRect rect = visualRect(index);
            if (rect.top() > view.bottom()) break;
            // A persistent index follows its row through inserts and removals and turns invalid
            // when the row is removed or the model is reset.
            m_heldRows.emplace_back(rect, QPersistentModelIndex(index));
        }
    }
    // A press that never comes (the focus came some other way) leaves nothing held for a later one.
    QTimer::singleShot(0, this, [this] {
        m_holding = false;
        m_heldRows.clear();
    });
}

int CReportList::HeldRowAt(const QPoint& point) const {
    if (!m_holding) return -2;
    for (const auto& [rect, index] : m_heldRows) {
        if (rect.contains(point)) return index.isValid() ? index.row() : -1;
    }
    return -1;
}

void CReportList::mousePressEvent(QMouseEvent* event) {
    const int held = event->button() == Qt::LeftButton ? HeldRowAt(event->position().toPoint()) : -2;
    m_holding = false;
    m_heldRows.clear();
    const QModelIndex now = indexAt(event->position().toPoint());
    // For example, the press began on row 3 and the commit removed row 1: the held row is now 2
    // while the pointer is over row 3, so row 2 is selected. When nothing moved, both agree and
    // the view handles the press.
    if (held != -2 && held != (now.isValid() ? now.row() : -1)) {
        // The rows moved under the pointer since the press began: the press is the held row's.
        event->accept();
        m_pressRedirected = true;
        // When the held row is gone, the press counts as none and the release reports nothing.
        m_pressed = held >= 0;
        m_pressedRow = held;
        if (held >= 0) SelectRow(held);
        return;
    }
    m_pressRedirected = false;
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        selectionModel()->clearSelection();
        // The current index is dropped too; NoUpdate keeps this step from touching the selection.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_pressed = true;
    m_pressedRow = index.isValid() ? index.row() : -1;
}

void CReportList::keyPressEvent(QKeyEvent* event) {
    const int before = SelectedRow();
    QTableView::keyPressEvent(event);
    const int after = SelectedRow();
    // Shift+Down from row 4 makes row 5 current and reports 5; a key that leaves SelectedRow the
    // same reports nothing.
    if (after != before) emit RowClicked(after);
}

void CReportList::mouseMoveEvent(QMouseEvent* event) {
    // The view never saw this press, so a drag passed on to it could change the selection made for
    // the held row.
    if (m_pressRedirected) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void CReportList::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressRedirected) {
        event->accept();
    } else {
        QTableView::mouseReleaseEvent(event);
    }
    if (event->button() == Qt::LeftButton) m_pressRedirected = false;
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    // Cleared before the signal, so a slot that runs its own event loop finds the press already
    // finished.
    m_pressed = false;
    emit RowClicked(m_pressedRow);
}

}  // namespace editusr
