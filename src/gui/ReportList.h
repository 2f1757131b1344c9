#pragma once
// The item list: a one-column report list without header, one or more rows selected, rows from a CRowListModel.
// It is a table of one column with rows of one fixed height, so that inserting or removing a row costs
// the view no layout pass over all rows: a list of a hundred thousand rows changes as fast as a short one.
// A click (press and release of the left button) reports the row under the pointer, or -1 on no row;
// a press on no row clears the selection. A key that moves the selection reports the newly selected row
// as a click on it would, so the selected row is always the one reported last.

#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QTableView>
#include <utility>
#include <vector>

#include "gui/RowListModel.h"

namespace editusr {

class CReportList : public QTableView {
    Q_OBJECT
public:
    explicit CReportList(QWidget* parent = nullptr);

    CRowListModel& Rows() { return m_model; }
    const CRowListModel& Rows() const { return m_model; }

    // The selected row clicked or reached last (the current one), else the first selected row; -1 when none.
    int SelectedRow() const;
    // Every selected row, top to bottom. Ctrl- and Shift-click select more than one row; in select mode
    // each click adds or removes its row, for a touch panel without keys.
    std::vector<int> SelectedRows() const;
    void SetSelectMode(bool on);
    bool InSelectMode() const { return selectionMode() == QAbstractItemView::MultiSelection; }
    // Marks the row selected and focused (current) and scrolls it into view; -1 clears the selection.
    void SelectRow(int row);

    // A press is about to reach the list after other work of the same press (the field that loses the
    // focus to it commits, and rows may move): the rows now on view are noted, and the press acts on the
    // row that was under the pointer now, wherever the edits moved it; on nothing when it was removed.
    void HoldRowsForPress();

signals:
    void RowClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitRowHeight();

    // The row that was on view at a point when HoldRowsForPress ran: -2 when none was held, -1 when the
    // row there is gone or there was none.
    int HeldRowAt(const QPoint& point) const;

    CRowListModel m_model;
    bool m_pressed = false;
    int m_pressedRow = -1;
    // The rows on view when HoldRowsForPress ran, with where they were; until the next press.
    std::vector<std::pair<QRect, QPersistentModelIndex>> m_heldRows;
    bool m_holding = false;
    // The press was taken for the held row: the view's own handling of the pointer waits for the release.
    bool m_pressRedirected = false;
};

}  // namespace editusr
