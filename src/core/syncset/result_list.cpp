/*
 * Keeps the doc's rows and the list's items in step. RegisterRow enters rows during a run, and
 * ResultListModel maps items to full row indexes, storing each row's item in its list_position.
 * Refresh rebuilds that mapping through the display filter, and ShowRow extends it for a single
 * row. The action edits change rows through it. RemoveRows compacts the rows, rebuilds the row
 * index and then refreshes, so that row indexes, array indexes and list positions agree after the
 * command.
 */
#include "core/syncset/result_list.h"

#include <algorithm>
#include <utility>

#include "core/rows/display_filter.h"
#include "core/rows/row_texts.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

std::size_t RegisterRow(CKovaltDoc& doc, CResultRow row, bool rows_existed) {
  if (rows_existed) {
    // A run empties the index as it starts; rows made by an earlier run are looked up here.
    if (doc.row_index.empty() && !doc.rows.empty()) RebuildRowIndex(doc);
    // The key is the folder letter as a number from 'A' = 1 ('B' gives 2) together with the
    // relative path. The proposed value doc.rows.size() is exactly where the appended row lands
    // below.
    const auto [found, inserted] = doc.row_index.TryEmplace(
        doc.rows, row.folder_letter - 64, row.relative_path.String(), doc.rows.size());
    if (!inserted) {
      CResultRow& existing = doc.rows[found];
      // The old row's list position and array index carry over, so the item showing it and its
      // index entry stay valid.
      row.list_position = existing.list_position;
      row.array_index = existing.array_index;
      existing = std::move(row);
      return found;
    }
  }
  // Without rows_existed the row is appended without an index entry.
  row.array_index = static_cast<std::int32_t>(doc.rows.size());
  doc.rows.push_back(std::move(row));
  return doc.rows.size() - 1;
}

std::size_t ResultListModel::Refresh(std::vector<CResultRow>& rows) {
  items_.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (PassesDisplayFilter(rows[i].action_code, filter_)) {
      rows[i].list_position = static_cast<std::int32_t>(items_.size());
      items_.push_back(i);
    } else {
      rows[i].list_position = -1;
    }
  }
  return items_.size();
}

std::optional<std::size_t> ResultListModel::ShowRow(std::vector<CResultRow>& rows,
                                                    std::size_t row_index) {
  if (row_index >= rows.size()) return std::nullopt;
  CResultRow& row = rows[row_index];
  if (row.list_position >= 0) {
    const auto item = static_cast<std::size_t>(row.list_position);
    // A stored position counts only when the item it names still shows this row. Otherwise the row
    // is treated as not shown.
    if (item < items_.size() && items_[item] == row_index) return item;
  }
  if (!PassesDisplayFilter(row.action_code, filter_)) return std::nullopt;
  row.list_position = static_cast<std::int32_t>(items_.size());
  // An appended item goes to the end of the list, not to the row's place in array order.
  items_.push_back(row_index);
  return items_.size() - 1;
}

std::optional<std::size_t> ResultListModel::RowOf(std::size_t item) const {
  if (item >= items_.size()) return std::nullopt;
  return items_[item];
}

std::size_t ResultListModel::WithdrawActions(std::vector<CResultRow>& rows,
                                             std::span<const std::size_t> items) {
  std::size_t changed = 0;
  for (const std::size_t item : items) {
    const std::optional<std::size_t> index = RowOf(item);
    if (!index || *index >= rows.size()) continue;
    CResultRow& row = rows[*index];
    // Rows already without the action are skipped, so the count and edited_ reflect only real
    // changes.
    if ((row.action_code & kActionBit) == 0) continue;
    row.action_code &= ~kActionBit;
    row.action_text = kActionNothing;
    ++changed;
  }
  if (changed != 0) edited_ = true;
  return changed;
}

std::size_t ResultListModel::AllowActions(std::vector<CResultRow>& rows,
                                          std::span<const std::size_t> items,
                                          std::int32_t list_kind) {
  std::size_t changed = 0;
  for (const std::size_t item : items) {
    const std::optional<std::size_t> index = RowOf(item);
    if (!index || *index >= rows.size()) continue;
    CResultRow& row = rows[*index];
    if ((row.action_code & kActionBit) != 0) continue;
    row.action_code |= kActionBit;
    if (list_kind == kListDelete) {
      row.action_text = kActionDelete;
    } else {
      row.action_text = (row.action_code & kCodeMissing) != 0 ? kActionCopy : kActionOverwrite;
    }
    ++changed;
  }
  if (changed != 0) edited_ = true;
  return changed;
}

std::optional<std::size_t> ResultListModel::RemoveRows(CKovaltDoc& doc,
                                                       std::span<const SelectedItem> items) {
  std::vector<bool> remove(doc.rows.size(), false);
  std::optional<std::size_t> last_removed_item;
  for (const SelectedItem& selected : items) {
    const std::optional<std::size_t> index = RowOf(selected.item);
    if (!index || *index >= doc.rows.size()) continue;
    // An item whose name no longer begins with its row's path belongs to an older list.
    if (!selected.displayed_name.starts_with(doc.rows[*index].relative_path.String())) continue;
    remove[*index] = true;
    // value_or(0) makes the first match its own maximum; the greatest selected item decides where
    // the selection goes next.
    last_removed_item = std::max(last_removed_item.value_or(0), selected.item);
  }
  if (!last_removed_item) return std::nullopt;

  // Read before the rows move, because items_ still describes the old rows. The row is then
  // followed through the compaction into next_row_after.
  std::optional<std::size_t> next_row = RowOf(*last_removed_item + 1);
  std::vector<CResultRow> kept;
  kept.reserve(doc.rows.size());
  std::optional<std::size_t> next_row_after;
  for (std::size_t i = 0; i < doc.rows.size(); ++i) {
    if (remove[i]) continue;
    // If that row is itself removed, next_row_after stays empty and nullopt is returned.
    if (next_row && *next_row == i) next_row_after = kept.size();
    doc.rows[i].array_index = static_cast<std::int32_t>(kept.size());
    kept.push_back(std::move(doc.rows[i]));
  }
  doc.rows = std::move(kept);
  RebuildRowIndex(doc);
  Refresh(doc.rows);
  edited_ = true;
  if (!next_row_after) return std::nullopt;
  // After Refresh, the followed row's list_position is its new item, or -1 when it is filtered
  // out.
  const std::int32_t position = doc.rows[*next_row_after].list_position;
  if (position < 0) return std::nullopt;
  return static_cast<std::size_t>(position);
}

}  // namespace kovalt
