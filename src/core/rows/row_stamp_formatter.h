// Formats row stamps for a whole run. A run formats two stamps per row, and localtime_r with
// a formatted print costs more than the rest of classifying a pair; files' times fall on a few
// hundred days, so the formatter keeps each UTC day's offset from local time and computes the
// fields itself. Days that hold an offset change (summer time) or leap seconds are formatted
// by FormatRowStamp, so the texts are always exactly its texts.
#pragma once

#include <array>
#include <cstdint>

#include "core/rows/result_row.h"

namespace kovalt {

class RowStampFormatter {
 public:
  // Same result as FormatRowStamp(seconds) in the time zone that was in effect when this
  // formatter first saw the seconds' day.
  RowStamp Format(std::int64_t seconds);

 private:
  struct Day {
    std::int64_t number = INT64_MIN;  // UTC day since 1970
    std::int64_t offset = 0;          // seconds east of UTC the whole day
    bool uniform = false;             // false: the day is formatted the slow way
  };
  const Day& DayOf(std::int64_t day_number);

  std::array<Day, 512> days_{};  // direct-mapped by day number
};

}  // namespace kovalt
