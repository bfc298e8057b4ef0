// CMlListCtrl: the batch dialog's row list. Five columns with grid lines and full-row
// selection; the first column's text is edited in place; a right button press on a selected
// row asks for the row context menu, the Delete key for deleting the selected rows.
#pragma once

#include <QTableWidget>
#include <cstddef>
#include <optional>
#include <vector>

namespace kovalt::gui {

class CMlListCtrl : public QTableWidget {
  Q_OBJECT

 public:
  explicit CMlListCtrl(QWidget* parent);

  // The selected rows, in list order.
  std::vector<std::size_t> SelectedRows() const;
  // The selected row nearest the top, if any.
  std::optional<std::size_t> FirstSelected() const;
  // Selects exactly rows and makes the first of them current.
  void SelectRows(const std::vector<std::size_t>& rows);

 signals:
  void RowMenuRequested(const QPoint& global_position);
  void DeletePressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kovalt::gui
