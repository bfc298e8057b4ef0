/*
 * A QTableWidget set up as a five-column row list, with helpers that read and set the selection as
 * sorted row numbers. It also raises two signals from input: a right press that leaves a selection
 * asks for the row menu, and Delete outside an in-place edit asks for deletion. SelectRows clears
 * the selection first, so its argument becomes the whole new selection.
 */
#include "gui/ml_list_ctrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace kovalt::gui {

CMlListCtrl::CMlListCtrl(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(5);
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::DoubleClicked);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setMouseTracking(true);  // the cells' tips follow the mouse
  verticalHeader()->hide();
  // Each row is one text line tall plus a small margin.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

std::vector<std::size_t> CMlListCtrl::SelectedRows() const {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    rows.push_back(static_cast<std::size_t>(index.row()));
  }
  // selectedRows comes in the order the rows were selected, not in list order; sorting makes
  // front() the topmost row, which FirstSelected relies on.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::optional<std::size_t> CMlListCtrl::FirstSelected() const {
  const std::vector<std::size_t> rows = SelectedRows();
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

void CMlListCtrl::SelectRows(const std::vector<std::size_t>& rows) {
  clearSelection();
  for (const std::size_t row : rows) {
    // Row numbers beyond the list, such as ones left over from before a delete, are skipped.
    if (row >= static_cast<std::size_t>(rowCount())) continue;
    selectionModel()->select(model()->index(static_cast<int>(row), 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  if (!rows.empty() && rows.front() < static_cast<std::size_t>(rowCount())) {
    const QModelIndex first = model()->index(static_cast<int>(rows.front()), 0);
    // NoUpdate moves the current index without touching the selection just made.
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    scrollTo(first);
  }
}

void CMlListCtrl::mousePressEvent(QMouseEvent* event) {
  // A right press selects the row under the mouse as a left one does, then asks for the menu.
  QTableWidget::mousePressEvent(event);
  // A right press on empty space that leaves nothing selected asks for no menu.
  if (event->button() == Qt::RightButton && !SelectedRows().empty()) {
    emit RowMenuRequested(event->globalPosition().toPoint());
  }
}

void CMlListCtrl::keyPressEvent(QKeyEvent* event) {
  // During an in-place edit, Delete goes to the editor and removes text instead.
  if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
    emit DeletePressed();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

}  // namespace kovalt::gui
