/*
 * Implements the batch dialog's row edits on a Batch. The Add functions build a row through
 * Append, which pushes it at the end and marks the batch modified. The other edits change existing
 * rows by index and refuse an index past the end with false or nullopt. Selections go through
 * SortedSelection, which drops out-of-range indices, sorts them and removes duplicates, so that
 * deleting and moving can walk the rows in a fixed order. SetRowKind and SetRowConfirm mark the
 * batch modified only when the value actually changes.
 */
#include "core/batch/batch_edits.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/base/path_join.h"
#include "core/batch/batch_number.h"
#include "core/batch/batch_texts.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// The row is default-constructed, so every field but the four set here keeps its default; returns
// the index of the new last row.
std::size_t Append(Batch& batch, std::string_view description, std::string_view name,
                   std::uint16_t kind, std::string_view path) {
  BatchRow row;
  row.description = description;
  row.name = name;
  row.kind = kind;
  row.path = path;
  batch.rows.push_back(std::move(row));
  batch.modified = true;
  return batch.rows.size() - 1;
}

// Returns the text after the last '/', or the whole path when it has none: "a/b.kvs" gives
// "b.kvs", and "dir/" gives an empty name.
std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// For example, the selection {3, 1, 3, 9} on a batch of 5 rows gives {1, 3}.
std::vector<std::size_t> SortedSelection(const Batch& batch,
                                         std::span<const std::size_t> selected) {
  std::vector<std::size_t> rows;
  for (const std::size_t row : selected) {
    if (row < batch.rows.size()) rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace

// The file name serves as the name column and, after the prefix, as the description.
std::size_t AddSettingsRow(Batch& batch, std::string_view settings_path) {
  const std::string_view file_name = FileNameOf(settings_path);
  return Append(batch, std::string(kBatchDescriptionPrefix) + std::string(file_name), file_name,
                kBatchCompare, settings_path);
}

std::size_t AddOpenSettingsRow(Batch& batch, std::string_view title,
                               std::string_view settings_path) {
  return Append(batch, std::string(kBatchDescriptionPrefix) + std::string(title), title,
                kBatchCompare, settings_path);
}

std::size_t AddConnectRow(Batch& batch, std::string_view entry_name) {
  return Append(batch, kConnectDescription, entry_name, kBatchConnect, kDialUpPath);
}

std::size_t AddDisconnectRow(Batch& batch) {
  return Append(batch, kDisconnectDescription, kDisconnectName, kBatchDisconnect, kDialUpPath);
}

std::size_t AddFtpCloseRow(Batch& batch) {
  return Append(batch, kFtpCloseDescription, kFtpCloseName, kBatchFtpClose,
                kDefinedProcessPath);
}

// The reference index is checked only after the empty-batch test, because rows.size() - 1 would
// wrap around on an empty batch.
std::optional<std::size_t> AddCsvRow(Batch& batch, std::optional<std::size_t> first_selected) {
  if (batch.rows.empty()) return std::nullopt;
  const std::size_t reference = first_selected.value_or(batch.rows.size() - 1);
  if (reference >= batch.rows.size()) return std::nullopt;
  const std::string_view name = batch.rows[reference].name;
  // A name without a dot gives npos, and substr(0, npos) keeps the whole name, so "set" becomes
  // "set" plus the extension; "a.b.kvs" loses only ".kvs".
  const std::size_t dot = name.rfind('.');
  std::string csv_name(name.substr(0, dot));
  csv_name += kCsvExtension;
  const std::string_view path = batch.rows[reference].path;
  const std::size_t slash = path.rfind(kPathSeparator);
  // The folder keeps its trailing separator: the path "/x/a.kvs" gives "/x/", and a path without a
  // separator gives an empty folder.
  const std::string folder(slash == std::string_view::npos ? "" : path.substr(0, slash + 1));
  return Append(batch, kCsvOutDescription, csv_name, kBatchCsvOut, folder);
}

std::size_t AddShutdownRow(Batch& batch) {
  return Append(batch, kShutdownDescription, ShutdownRowName(10), kBatchShutdown,
                kDefinedProcessPath);
}

std::size_t AddWaitRow(Batch& batch) {
  return Append(batch, kWaitDescription, WaitRowName(2), kBatchWait, kDefinedProcessPath);
}

std::string ShutdownRowName(std::int32_t seconds) {
  return std::string(kShutdownNamePrefix) + std::to_string(seconds) +
         std::string(kShutdownNameSuffix);
}

std::string WaitRowName(std::int32_t seconds) {
  return std::string(kWaitNamePrefix) + std::to_string(seconds);
}

bool EditItemText(Batch& batch, std::size_t row, std::string_view typed) {
  if (row >= batch.rows.size()) return false;
  BatchRow& target = batch.rows[row];
  // The runner reads only digits after the ':', so a negative delay would not read back.
  const std::int32_t seconds = std::max(0, ReadLeadingNumber(typed).value);
  // Text without any digits reads as 0, so the edit sets a 0-second value instead of failing.
  if (target.kind == kBatchShutdown) {
    target.name = ShutdownRowName(seconds);
  } else if (target.kind == kBatchWait) {
    target.name = WaitRowName(seconds);
  } else {
    target.description = text::CutToUtf16Units(text::ToValidUtf8(typed),
                                                kMaxBatchDescriptionUnits);
  }
  batch.modified = true;
  return true;
}

bool OffersRowMenu(const BatchRow& row) { return row.kind < kBatchCsvOut; }

bool SetRowKind(Batch& batch, std::size_t row, std::uint16_t kind) {
  if (row >= batch.rows.size()) return false;
  if (batch.rows[row].kind != kind) {
    batch.rows[row].kind = kind;
    batch.modified = true;
  }
  return true;
}

bool SetRowConfirm(Batch& batch, std::size_t row, std::uint16_t confirm) {
  if (row >= batch.rows.size()) return false;
  if (batch.rows[row].confirm != confirm) {
    batch.rows[row].confirm = confirm;
    batch.modified = true;
  }
  return true;
}

// A row whose kind lies beyond kBatchListSynchronise checks no kind item, even when an item
// carries the same number.
bool IsKindItemChecked(const BatchRow& row, std::uint16_t item_kind) {
  return row.kind <= kBatchListSynchronise && row.kind == item_kind;
}

bool IsConfirmItemChecked(const BatchRow& row, std::uint16_t item_confirm) {
  return (row.confirm != 0) == (item_confirm != 0);
}

// Erases from the highest index down, so each erase leaves the smaller indices still to be erased
// valid: deleting {1, 3} erases row 3 first, then row 1.
void DeleteRows(Batch& batch, std::span<const std::size_t> selected) {
  const std::vector<std::size_t> rows = SortedSelection(batch, selected);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    batch.rows.erase(batch.rows.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  if (!rows.empty()) batch.modified = true;
}

std::vector<std::size_t> MoveRowsUp(Batch& batch, std::span<const std::size_t> selected) {
  std::vector<std::size_t> rows = SortedSelection(batch, selected);
  // Top down, so that a row that stays holds back the selected rows below it.
  std::size_t blocked_until = 0;  // rows above this index cannot be passed
  // Example: with {0, 1, 3} selected, row 0 stays because 0 > 0 fails, and blocked_until becomes
  // 1; row 1 stays, and blocked_until becomes 2; row 3 swaps with row 2. The result is {0, 1, 2}.
  for (std::size_t& row : rows) {
    if (row > blocked_until) {
      std::swap(batch.rows[row - 1], batch.rows[row]);
      --row;
      batch.modified = true;
    }
    blocked_until = row + 1;
  }
  return rows;
}

std::vector<std::size_t> MoveRowsDown(Batch& batch, std::span<const std::size_t> selected) {
  std::vector<std::size_t> rows = SortedSelection(batch, selected);
  std::size_t blocked_from = batch.rows.size();  // rows at or below this index cannot move
  // Walks bottom up, mirroring MoveRowsUp. On 5 rows with {2, 3, 4} selected, nothing moves,
  // because row 4 is already last. With {1, 3} selected, row 3 moves to 4 and then row 1 moves to
  // 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it + 1 < blocked_from) {
      std::swap(batch.rows[*it], batch.rows[*it + 1]);
      ++*it;
      batch.modified = true;
    }
    blocked_from = *it;
  }
  return rows;
}

}  // namespace kovalt
