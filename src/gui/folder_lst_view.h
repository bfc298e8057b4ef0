// CFolderLstView, the folder list (control 1007): the base folder's image, each comparison
// folder's letter in a box in the bold font, or check boxes; the column-width rules; the
// Delete and Backspace keys; the context menu "フォルダーリスト".
#pragma once

#include <QTableView>

#include "gui/column_widths.h"
#include "gui/row_images.h"

namespace kovalt::gui {

class FolderListModel;

class CFolderLstView : public QTableView {
  Q_OBJECT

 public:
  CFolderLstView(FolderListModel& model, const ImageStrips& images, QWidget* parent);

  // Returns the selected item, or -1.
  int SelectedItem() const;
  std::vector<int> SelectedItems() const;
  FolderColumnWidth& ColumnWidth() { return column_width_; }

 signals:
  void DeletePressed();
  // A command of the context menu on item.
  void FolderCommand(int command, int item);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  FolderListModel& model_;
  FolderColumnWidth column_width_;
  bool applying_ = false;
  bool sized_once_ = false;
};

}  // namespace kovalt::gui
