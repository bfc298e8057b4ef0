/*
 * Shows the result rows of a SyncSet as a flat table, through a filtered list (list_) that maps
 * item positions to indices in set_.doc.rows. Outside a run, rows are read live from the document.
 * Between BeginRun and EndRun they come from copies_, which holds snapshots when executing and
 * stays empty otherwise, so the view shows nothing while the worker changes the rows. ShowRow,
 * WithdrawActions and AllowActions change the list through the core and then signal only the items
 * affected, while Refresh, BeginRun and RemoveRows reset the whole model. shown_ is the row count
 * the views were last told.
 */
#include "gui/result_table_model.h"

#include "core/syncset/row_display.h"
#include "gui/qt_text.h"
#include "gui/texts.h"

namespace kovalt::gui {

ResultTableModel::ResultTableModel(SyncSet& set, QObject* parent)
    : QAbstractTableModel(parent),
      set_(set),
      size_columns_(set.form.size_column != 0),
      action_header_(Q(text::kColAction)) {
  list_.set_filter(set.form.display_filter);
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  // Flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : shown_;
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kovalt::ColumnCount(size_columns_);
}

std::optional<ResultColumn> ResultTableModel::ColumnAt(int position) const {
  return kovalt::ColumnAt(position, size_columns_);
}

const CResultRow* ResultTableModel::RowAt(int item) const {
  if (item < 0) return nullptr;
  if (in_run_) {
    // During a run that is not executing, no row can be read, whatever the list holds.
    if (!executing_run_ || static_cast<std::size_t>(item) >= copies_.size()) return nullptr;
    return &copies_[static_cast<std::size_t>(item)];
  }
  const auto row = list_.RowOf(static_cast<std::size_t>(item));
  // Needs all three: the item is within what the views were told, it maps to a row, and that row
  // still exists in the document.
  if (item >= shown_ || !row || *row >= set_.doc.rows.size()) return nullptr;
  return &set_.doc.rows[*row];
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  const CResultRow* row = RowAt(index.row());
  const auto column = ColumnAt(index.column());
  if (!row || !column) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      // The tooltip repeats the cell text, so a cell the delegate elides can still be read in
      // full.
      return Q(CellText(*row, *column, size_mode_));
    case Qt::TextAlignmentRole:
      if (*column == ResultColumn::kBaseSize || *column == ResultColumn::kCompSize) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      }
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case kActionCodeRole: return static_cast<uint>(row->action_code);
    case kFolderLetterRole: return QChar(row->folder_letter);
    case kRowIndexRole: {
      const auto r = list_.RowOf(static_cast<std::size_t>(index.row()));
      return r ? QVariant(static_cast<qulonglong>(*r)) : QVariant();
    }
    case kImageIndexRole: return RowImageIndex(row->action_code);
    default: return {};
  }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  const auto column = ColumnAt(section);
  if (!column) return {};
  if (role == Qt::TextAlignmentRole) {
    const bool size = *column == ResultColumn::kBaseSize || *column == ResultColumn::kCompSize;
    return QVariant::fromValue((size ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole) return {};
  switch (*column) {
    case ResultColumn::kName: return Q(text::kColName);
    case ResultColumn::kResult: return Q(text::kColResult);
    case ResultColumn::kBaseTime: return Q(text::kColBaseTime);
    case ResultColumn::kBaseSize:
    case ResultColumn::kCompSize: return Q(text::kColSize);
    case ResultColumn::kCompTime: return Q(text::kColCompTime);
    case ResultColumn::kAction: return action_header_;
  }
  return {};
}

void ResultTableModel::SetSizeColumns(bool on) {
  // Changing the column count needs a reset, not dataChanged; there is nothing to do when the
  // setting is unchanged.
  if (on == size_columns_) return;
  beginResetModel();
  size_columns_ = on;
  endResetModel();
}

void ResultTableModel::SetSizeMode(int size_mode) {
  size_mode_ = size_mode;
  // The size mode changes only text, so every cell is reported as changed instead of resetting the
  // model.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ResultTableModel::SetActionHeader(const QString& header) {
  action_header_ = header;
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

std::size_t ResultTableModel::Refresh() {
  beginResetModel();
  list_.set_filter(set_.form.display_filter);
  const std::size_t count = list_.Refresh(set_.doc.rows);
  shown_ = static_cast<int>(count);
  endResetModel();
  return count;
}

void ResultTableModel::BeginRun(bool executing) {
  beginResetModel();
  in_run_ = true;
  executing_run_ = executing;
  copies_.clear();
  if (executing) {
    // One copy per list item, in item order, so copies_[item] matches the list's positions; an
    // item whose row is gone gets an empty row.
    copies_.reserve(list_.ItemCount());
    for (std::size_t item = 0; item < list_.ItemCount(); ++item) {
      const auto row = list_.RowOf(item);
      copies_.push_back(row && *row < set_.doc.rows.size() ? set_.doc.rows[*row] : CResultRow{});
    }
  } else {
    // The worker empties the rows: the list shows nothing until the end refreshes it.
    list_.Refresh(copies_);
  }
  shown_ = static_cast<int>(list_.ItemCount());
  endResetModel();
}

void ResultTableModel::EndRun() {
  in_run_ = false;
  executing_run_ = false;
  // Swapping with an empty vector frees the copies' memory, not just their contents.
  std::vector<CResultRow>().swap(copies_);
}

std::optional<int> ResultTableModel::ShowRow(std::size_t row_index) {
  // Compared below, to tell whether the core appended a new item.
  const std::size_t before = list_.ItemCount();
  const auto item = list_.ShowRow(set_.doc.rows, row_index);
  if (!item) return std::nullopt;
  const int position = static_cast<int>(*item);
  if (in_run_ && executing_run_) {
    const CResultRow& row = set_.doc.rows[row_index];
    if (*item < copies_.size()) {
      // An existing item's snapshot is replaced with the document's current row.
      copies_[*item] = row;
    } else {
      // Announced before the copy exists, so that views asking during the insert find none.
      beginInsertRows({}, position, position);
      copies_.push_back(row);
      shown_ = position + 1;
      endInsertRows();
      return position;
    }
  } else if (list_.ItemCount() > before) {
    // The core appended the item already; tell the views about it.
    beginInsertRows({}, position, position);
    shown_ = position + 1;
    endInsertRows();
    return position;
  }
  // Reached for an item that already existed: only its cells change.
  ItemsChanged(position, position);
  return position;
}

std::size_t ResultTableModel::WithdrawActions(const std::vector<std::size_t>& items) {
  const std::size_t changed = list_.WithdrawActions(set_.doc.rows, items);
  // One span from the first to the last item is signalled: with items [2, 5, 7], rows 2 to 7
  // repaint, including 3, 4 and 6.
  if (!items.empty()) ItemsChanged(static_cast<int>(items.front()), static_cast<int>(items.back()));
  return changed;
}

std::size_t ResultTableModel::AllowActions(const std::vector<std::size_t>& items,
                                           std::int32_t list_kind) {
  const std::size_t changed = list_.AllowActions(set_.doc.rows, items, list_kind);
  if (!items.empty()) ItemsChanged(static_cast<int>(items.front()), static_cast<int>(items.back()));
  return changed;
}

std::optional<std::size_t> ResultTableModel::RemoveRows(const std::vector<std::size_t>& items) {
  std::vector<SelectedItem> selected;
  selected.reserve(items.size());
  for (const std::size_t item : items) {
    const CResultRow* row = RowAt(static_cast<int>(item));
    // Each item goes to the core's RemoveRows with its name text; a position with no row sends an
    // empty name.
    selected.push_back({item, row ? CellText(*row, ResultColumn::kName, size_mode_) : ""});
  }
  beginResetModel();
  // Rows can leave the list at any positions, so the whole model is reset; the result is whatever
  // the core returns as next.
  const auto next = list_.RemoveRows(set_.doc, selected);
  shown_ = static_cast<int>(list_.ItemCount());
  endResetModel();
  return next;
}

void ResultTableModel::ItemsChanged(int first, int last) {
  // There is nothing to signal for an empty table or a range whose first item comes after its
  // last.
  if (first > last || rowCount() == 0) return;
  emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

}  // namespace kovalt::gui
