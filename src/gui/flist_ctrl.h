// CFlistCtrl, the result list (control 1018): a table over ResultTableModel with uniform row
// heights and no per-row widgets, painted by ResultRowDelegate; its column-width rules, the
// sort images in the header, the context menus "行属性" and "行属性2" and double clicks.
#pragma once

#include <QTableView>

class QMenu;
#include <array>
#include <vector>

#include "gui/column_widths.h"
#include "gui/row_images.h"

namespace kovalt::gui {

class ResultTableModel;

class CFlistCtrl : public QTableView {
  Q_OBJECT

 public:
  CFlistCtrl(ResultTableModel& model, const ImageStrips& images, QWidget* parent);

  // Returns the selected items, ascending.
  std::vector<std::size_t> SelectedItems() const;

  // The list kind decides the context menu's wording.
  void SetListKind(int list_kind) { list_kind_ = list_kind; }

  // Shows the sort direction on the header of the column at position; -1 clears it.
  void SetSortImage(int position, bool second_direction);

  // Takes the widths kept with the sync set (all zero: not sized yet).
  void RestoreWidths(const std::array<std::int32_t, 7>& widths);
  // Returns the widths to keep with the sync set.
  std::array<std::int32_t, 7> KeptWidths() const;
  // Applies the size columns' width rules after the model switched its columns.
  void SizeColumnsChanged(bool on);
  // "Fit": shares the list's width out again.
  void Fit();
  // The time and size columns take the width of their widest text again (after the size
  // mode or the font changed).
  void UpdateTextWidths();

  // Where the row menu opens: at the mouse, or below the current row for the menu key.
  QPoint MenuPosition(const QContextMenuEvent* event) const;

  // Fills menu with the row commands for the selected rows ("行属性", or "行属性2" on a
  // deletion list); returns false when no row is selected.
  bool FillRowMenu(QMenu& menu);

 signals:
  void ColumnClicked(int position);
  void RowCommand(int command);
  void RowsDoubleClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ApplyWidths();
  std::vector<int> TextWidths() const;

  ResultTableModel& model_;
  ResultColumnWidths widths_;
  int list_kind_ = 0;
  bool applying_ = false;
};

}  // namespace kovalt::gui
