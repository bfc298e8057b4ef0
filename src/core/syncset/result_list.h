// The result list: registering rows into the document, and the list's view of them (which
// rows are shown through the display filter, in which items) with the row edit commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/rows/result_row.h"

namespace kovalt {

struct CKovaltDoc;

// Enters a row into the document's rows and returns its index. When rows existed as the run
// began, a row with the same folder letter and relative path is replaced in place (keeping its
// list position and array index); otherwise the row is appended with its array index set.
// The row index is built from the rows on first use when it is empty.
std::size_t RegisterRow(CKovaltDoc& doc, CResultRow row, bool rows_existed);

// An item the user selected, with the name the list shows for it.
struct SelectedItem {
  std::size_t item = 0;
  std::string displayed_name;
};

// The list's items: item i shows row RowOf(i). It holds full row indexes, so any number of
// rows can be shown and told apart.
class ResultListModel {
 public:
  std::int32_t filter() const { return filter_; }
  void set_filter(std::int32_t filter) { filter_ = filter; }
  bool edited() const { return edited_; }
  void set_edited(bool edited) { edited_ = edited; }

  // Rebuilds the items from every row that passes the display filter, in array order, and
  // sets each row's list position (-1 when not shown). Returns the number of items.
  std::size_t Refresh(std::vector<CResultRow>& rows);

  // Shows an added or changed row: returns the item that already shows it (to be redrawn) or
  // the item appended for it, or nullopt when the row is not shown (filtered out, or an index
  // outside the rows).
  std::optional<std::size_t> ShowRow(std::vector<CResultRow>& rows, std::size_t row_index);

  std::size_t ItemCount() const { return items_.size(); }
  // Returns the row shown by an item, or nullopt for an item outside the list.
  std::optional<std::size_t> RowOf(std::size_t item) const;

  // Withdraws the action of the selected items' rows: the action bit is cleared and the action
  // text becomes "何もしません。". Returns the number of rows changed.
  std::size_t WithdrawActions(std::vector<CResultRow>& rows, std::span<const std::size_t> items);

  // Allows the action of the selected items' rows: the action bit is set and the action text
  // becomes that of the planned copy ("コピーします。" for a missing entry, "上書きコピーします。"
  // otherwise) or, on a deletion list, "削除します。". Returns the number of rows changed.
  std::size_t AllowActions(std::vector<CResultRow>& rows, std::span<const std::size_t> items,
                           std::int32_t list_kind);

  // Removes the selected items' rows whose relative path still begins their displayed name,
  // renumbers the remaining rows, rebuilds the row index and refreshes the items. Returns the
  // item to select afterwards (the one after the last removed), or nullopt.
  std::optional<std::size_t> RemoveRows(CKovaltDoc& doc, std::span<const SelectedItem> items);

 private:
  std::vector<std::size_t> items_;
  std::int32_t filter_ = 0;
  bool edited_ = false;
};

}  // namespace kovalt
