// The last look a list-driven run takes before it acts on a row: the list may be old (a saved
// list, or one the user kept open while others worked on the files), and a row acts only on
// entries that are still as the row records them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/rows/gather.h"
#include "core/rows/result_row.h"
#include "core/rows/row_stamp_formatter.h"

namespace kovalt {

inline constexpr char kActionChangedSinceCompare[] = "比較後に変更されたため未処理。";
inline constexpr std::string_view kListEntryChangedLog =
    "List entry changed since the compare, not touched: ";

enum class ListRowState {
  kAsListed,     // both entries are as the row records them: the row may act
  kAlreadyDone,  // the entries are already as the row's action would leave them
  kChanged,      // something else changed: the row leaves the entries alone
};

struct ListRowCheck {
  ListRowState state = ListRowState::kAsListed;
  std::string changed;  // for kChanged: what differs, for the log line
};

// Judges a row of an update list (list kind 1) or a delete list (2) against what was just found
// of its base entry and its comparison entry (present 0 for a missing one). An entry is as
// recorded when it is there (or not) as the row says, of the same type, with the row's size and
// time: the time in seconds where the row holds it, else at the minute of the row's time text
// (a row read from a settings file), else, when the text was not kept, by size alone. Folders
// count by presence. A row is already done when its update's comparison entry has the base
// entry's size and a time within time_step seconds of it, or its delete's entry is gone.
ListRowCheck CheckListRow(const CResultRow& row, std::int32_t list_kind, const CGather& base,
                          const CGather& comp, int time_step, RowStampFormatter& stamps);

}  // namespace kovalt
