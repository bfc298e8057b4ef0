// The filter panel of the form (group 1051, "同期をとる対象の設定"): the three radio rows, the
// list box of the shown filter list, the input, the extension-set drop-down and "追加"/"削除".
#pragma once

#include <QGroupBox>

#include "core/syncset/filter_lists.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kovalt::gui {

class AppContext;

class FilterPanel : public QGroupBox {
  Q_OBJECT

 public:
  FilterPanel(AppContext& app, QWidget* parent);

  // Shows the filter state of set (the extensions first).
  void SetSet(SyncSet& set);

  // The radio of kind and mode was chosen (by a click or a menu command).
  void SelectMode(FilterKind kind, int mode);
  // Command 32862: every mode becomes 0.
  void AllTargets();
  // Adds the chosen extension set or the typed entry to the shown list.
  void AddEntry();
  // Removes the selected entries of the list box from the shown list.
  void RemoveSelected();
  // Refills the extension-set drop-down and selects its first entry.
  void RefillSets();

  // While the folder input has the focus, "追加" adds a folder and stays enabled.
  void SetFolderAddActive(bool active);

  FilterKind ShownKind() const { return shown_kind_; }
  QLineEdit* Input() const { return input_; }
  QComboBox* SetCombo() const { return sets_; }
  QPushButton* AddButton() const { return add_; }

 signals:
  void Modified();
  // "追加" was pressed or Enter typed in the input; the form decides what it adds.
  void AddPressed();

 private:
  void UpdateRadios();
  void ShowList();
  void ChooseFolderName();

  AppContext& app_;
  SyncSet* set_ = nullptr;
  FilterKind shown_kind_ = FilterKind::kExtension;
  bool folder_add_active_ = false;
  QButtonGroup* rows_[3] = {};
  QLabel* label_ = nullptr;
  QListWidget* list_ = nullptr;
  QLineEdit* input_ = nullptr;
  QPushButton* browse_ = nullptr;
  QComboBox* sets_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
};

}  // namespace kovalt::gui
