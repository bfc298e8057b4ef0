// The result list's model: the items of the core's ResultListModel, with every cell text
// asked of the core when the view paints it. A million rows cost no more than their records.
//
// While a run of the form works, the worker thread owns the document's rows: the model then
// never reads them, except inside ShowRow, which runs while the worker waits for it. It shows
// the copies it took instead (none for a checking run, whose list is empty until its end).
#pragma once

#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "core/syncset/result_list.h"
#include "core/syncset/result_sort.h"
#include "core/syncset/sync_set.h"

namespace kovalt::gui {

class ResultTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Item data beyond the cell texts.
  enum Role {
    kActionCodeRole = Qt::UserRole + 1,  // the row's action code (uint)
    kFolderLetterRole,                   // the folder letter (QChar)
    kRowIndexRole,                       // the row's index in the document (qulonglong)
    kImageIndexRole,                     // the row's image in the strip (int)
  };

  ResultTableModel(SyncSet& set, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  ResultListModel& List() { return list_; }
  const ResultListModel& List() const { return list_; }

  // The column shown at a position.
  std::optional<ResultColumn> ColumnAt(int position) const;
  bool SizeColumns() const { return size_columns_; }
  void SetSizeColumns(bool on);
  void SetSizeMode(int size_mode);
  int SizeMode() const { return size_mode_; }
  // The action column's header wording.
  void SetActionHeader(const QString& header);

  // Rebuilds the items from the rows through the display filter; returns the item count.
  std::size_t Refresh();

  // Enters run mode: a checking run empties the list; an executing run keeps copies of the
  // shown rows, which ShowRow then updates.
  void BeginRun(bool executing);
  // Leaves run mode; the caller refreshes or announces the changed rows.
  void EndRun();
  bool InRun() const { return in_run_; }

  // Shows an added or changed row (WM_RUN_RESULT); returns its item when it is shown.
  std::optional<int> ShowRow(std::size_t row_index);

  // Returns the row an item shows, or nullptr (outside the list, or a row gone).
  const CResultRow* RowAt(int item) const;

  // The row edits on selected items (sorted): each returns what the core's edit returns and
  // tells the views.
  std::size_t WithdrawActions(const std::vector<std::size_t>& items);
  std::size_t AllowActions(const std::vector<std::size_t>& items, std::int32_t list_kind);
  std::optional<std::size_t> RemoveRows(const std::vector<std::size_t>& items);

  // Announces that the rows of items changed (after edits).
  void ItemsChanged(int first, int last);

 private:
  SyncSet& set_;
  ResultListModel list_;
  bool size_columns_;
  int size_mode_ = 0;
  QString action_header_;
  bool in_run_ = false;
  bool executing_run_ = false;
  std::vector<CResultRow> copies_;  // by item, while an executing run works
  int shown_ = 0;                   // the items the views know of
};

}  // namespace kovalt::gui
