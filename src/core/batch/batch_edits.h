// The edits the batch dialog makes to its row list. Every edit that changes a row marks the
// batch modified.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/batch.h"

namespace kovalt {

// Longest description typed in place, in UTF-16 units.
inline constexpr std::size_t kMaxBatchDescriptionUnits = 127;

// Appending a row. Each returns the index of the new row, the last one.

// A settings row for a settings file chosen by path: named after the file, kind 0.
std::size_t AddSettingsRow(Batch& batch, std::string_view settings_path);
// A settings row for an open settings window: named after its title, with the path of the
// file it shows (empty when it has none).
std::size_t AddOpenSettingsRow(Batch& batch, std::string_view title,
                               std::string_view settings_path);
// A connect row for a dial-up or VPN entry.
std::size_t AddConnectRow(Batch& batch, std::string_view entry_name);
std::size_t AddDisconnectRow(Batch& batch);
std::size_t AddFtpCloseRow(Batch& batch);
// A CSV output row, named after a reference row (the first selected row, or the last row
// when none is selected) with ".csv" in place of its extension, into the folder of that row's
// path. Nothing is added to an empty batch or for a selection beyond the rows.
std::optional<std::size_t> AddCsvRow(Batch& batch, std::optional<std::size_t> first_selected);
// A shutdown row with a delay of 10 seconds.
std::size_t AddShutdownRow(Batch& batch);
// A pause row of 2 seconds.
std::size_t AddWaitRow(Batch& batch);

// The name of a shutdown row with a delay, and of a pause row with a pause, in seconds.
std::string ShutdownRowName(std::int32_t seconds);
std::string WaitRowName(std::int32_t seconds);

// The text typed in place over a row's item: for a shutdown or a pause row a number of
// seconds (its leading digits; a negative one counts as 0) that becomes the row's name, for
// any other row its description (cut to kMaxBatchDescriptionUnits). False for no such row.
bool EditItemText(Batch& batch, std::size_t row, std::string_view typed);

// The row context menu: offered when the first selected row's kind is below 13; its items
// set the kind (0 to 5) or the confirm value of that row.
bool OffersRowMenu(const BatchRow& row);
bool SetRowKind(Batch& batch, std::size_t row, std::uint16_t kind);
bool SetRowConfirm(Batch& batch, std::size_t row, std::uint16_t confirm);
// Which items carry a check mark: the item of the row's kind (none for an event row), and the
// item of its confirm value ("確認なし" for 0, "確認あり" for any other).
bool IsKindItemChecked(const BatchRow& row, std::uint16_t item_kind);
bool IsConfirmItemChecked(const BatchRow& row, std::uint16_t item_confirm);

// Removes the selected rows (indices beyond the rows are ignored).
void DeleteRows(Batch& batch, std::span<const std::size_t> selected);
// Moves each selected row one place up (down), past the unselected row before (after) it; a
// selected row at the top (bottom), or behind a selected row that cannot move, stays, so a
// selected block keeps its order. Returns the indices of the selected rows afterwards.
std::vector<std::size_t> MoveRowsUp(Batch& batch, std::span<const std::size_t> selected);
std::vector<std::size_t> MoveRowsDown(Batch& batch, std::span<const std::size_t> selected);

}  // namespace kovalt
