// Which result rows the list shows under each display filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rows/result_row.h"

namespace kovalt {

// Returns true when a row of this action code is shown under the filter: 0 every row,
// 1 rows with the action bit, 2 rows missing at the comparison folder, 3 rows newer there.
// An unknown filter value shows every row.
constexpr bool PassesDisplayFilter(std::uint32_t action_code, std::int32_t filter) {
  switch (filter) {
    case 1: return (action_code & kActionBit) != 0;
    case 2: return (action_code & kCodeMissing) != 0;
    case 3: return (action_code & kCodeCompNewer) != 0;
    default: return true;
  }
}

// Returns the indexes of the rows the list shows, in array order.
inline std::vector<std::size_t> ShownRows(const std::vector<CResultRow>& rows,
                                          std::int32_t filter) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (PassesDisplayFilter(rows[i].action_code, filter)) shown.push_back(i);
  }
  return shown;
}

}  // namespace kovalt
