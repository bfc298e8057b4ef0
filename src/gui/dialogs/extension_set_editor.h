// The extension set editor (command 32837, dialog 182 "拡張子セットの編集"): the named entry
// lists of extsets_unicd.txt, edited in place. "記録" rewrites the file and the application's
// list; the views then refill their drop-downs.
#pragma once

#include <QDialog>
#include <filesystem>
#include <vector>

#include "core/settings/question.h"
#include "core/syncset/extension_sets.h"
#include "core/syncset/filter_lists.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace kovalt::gui {

// Message 212: the name a new set starts with.
inline constexpr std::string_view kNewSetName = "ここにグループ名を入力してください。";

class ExtensionSetEditor : public QDialog {
  Q_OBJECT

 public:
  // Reads the sets of file. app_sets is the application's list, replaced on "記録"; current
  // is the first open sync set and shown_kind the filter its panel shows, for "現設定追加"
  // (disabled when current is none).
  ExtensionSetEditor(std::vector<ExtensionSet>& app_sets, std::filesystem::path file,
                     const SyncSet* current, FilterKind shown_kind, Questioner& questioner,
                     QWidget* parent);

  // The sets as edited so far (the text of the edit field not yet taken).
  const std::vector<ExtensionSet>& Sets() const { return sets_; }

  // "記録": takes the edit field, rewrites the file and the application's list, and closes;
  // a file that cannot be written is reported and the editor stays open.
  void accept() override;

  // "追加", "現設定追加" and "削除".
  void AddSet();
  void AddCurrentSettings();
  void RemoveSelected();

 signals:
  // The file and the application's list hold the new sets: every view refills its drop-down
  // and selects its first entry.
  void Recorded();

 private:
  void OnCurrentRowChanged(int row);
  void OnItemChanged(QTableWidgetItem* item);
  void TakeEditText();
  void InsertSet(int position, const std::string& entry_text);

  std::vector<ExtensionSet>& app_sets_;
  std::filesystem::path file_;
  const SyncSet* current_;
  FilterKind shown_kind_;
  Questioner& questioner_;
  std::vector<ExtensionSet> sets_;
  int shown_ = -1;  // the set whose entry text the edit field shows
  QTableWidget* list_ = nullptr;
  QLineEdit* entry_ = nullptr;
};

// Returns the list that "現設定追加" takes from a sync set for the filter kind shown: the
// only-list for modes 0 and 1, the except-list for mode 2.
const std::vector<std::string>& CurrentFilterList(const SyncSet& set, FilterKind kind);

}  // namespace kovalt::gui
