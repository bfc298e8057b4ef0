/*
 * Formats stamps from seconds with the same bytes as FormatRowStamp, without calling localtime_r
 * for each time. For each UTC day, DayOf caches in a 512-slot direct-mapped table whether one
 * offset holds for the whole day and reproduces localtime_r's fields. Format then adds that offset
 * and computes date and clock with integer arithmetic. It hands the time to FormatRowStamp when
 * the day is not uniform, or the time is zero or far out.
 */
#include "core/rows/row_stamp_formatter.h"

#include <ctime>

namespace kovalt {
namespace {

constexpr std::int64_t kDaySeconds = 86400;
// Beyond about ±10,000 years the slow path decides (and blanks what localtime_r refuses).
constexpr std::int64_t kFastLimit = 300'000'000'000LL;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  // Rounds toward minus infinity: FloorDiv(-1, 86400) is -1 where -1 / 86400 is 0, so times before
  // 1970 fall on the day before.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct Civil {
  std::int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};

// The proleptic Gregorian date of a day number since 1970-01-01 (H. Hinnant's algorithm).
Civil CivilFromDays(std::int64_t z) {
  // Example: day 0 becomes 719468, giving era 4, doe 135080, yoe 369, doy 306 and mp 10, so day 1,
  // month 1 and year 369 + 1600 + 1 = 1970.
  z += 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

void PutTwo(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

const RowStampFormatter::Day& RowStampFormatter::DayOf(std::int64_t day_number) {
  // Negative day numbers wrap in the cast but still map to one slot; the stored number tells a hit
  // from another day on the same slot, which is then recomputed and overwrites it.
  Day& slot = days_[static_cast<std::size_t>(day_number) % days_.size()];
  if (slot.number == day_number) return slot;
  slot.number = day_number;
  slot.uniform = false;
  const std::time_t first = static_cast<std::time_t>(day_number * kDaySeconds);
  const std::time_t last = first + static_cast<std::time_t>(kDaySeconds - 1);
  std::tm at_first{};
  std::tm at_last{};
  if (localtime_r(&first, &at_first) == nullptr || localtime_r(&last, &at_last) == nullptr) {
    return slot;
  }
  // A different offset at the day's last second means a change inside the day, so the slot stays
  // non-uniform.
  if (at_first.tm_gmtoff != at_last.tm_gmtoff) return slot;
  // The day's first second, computed with the offset, must read as localtime_r reads it: a
  // zone that counts leap seconds would not.
  const std::int64_t local = day_number * kDaySeconds + at_first.tm_gmtoff;
  const std::int64_t local_day = FloorDiv(local, kDaySeconds);
  const std::int64_t second_of_day = local - local_day * kDaySeconds;
  const Civil date = CivilFromDays(local_day);
  if (date.year != 1900LL + at_first.tm_year || date.month != at_first.tm_mon + 1 ||
      date.day != at_first.tm_mday || second_of_day / 3600 != at_first.tm_hour ||
      second_of_day % 3600 / 60 != at_first.tm_min || second_of_day % 60 != at_first.tm_sec) {
    return slot;
  }
  slot.offset = at_first.tm_gmtoff;
  slot.uniform = true;
  return slot;
}

RowStamp RowStampFormatter::Format(std::int64_t seconds) {
  if (seconds == 0 || seconds > kFastLimit || seconds < -kFastLimit) {
    return FormatRowStamp(seconds);
  }
  const Day& day = DayOf(FloorDiv(seconds, kDaySeconds));
  if (!day.uniform) return FormatRowStamp(seconds);
  // Example: seconds 86399 with offset 32400 give local 118799, local day 1 and second 32399, so
  // 1970/01/02,08:59.
  const std::int64_t local = seconds + day.offset;
  const std::int64_t local_day = FloorDiv(local, kDaySeconds);
  const std::int64_t second_of_day = local - local_day * kDaySeconds;
  const Civil date = CivilFromDays(local_day);

  const int century = static_cast<int>(((date.year / 100) % 100 + 100) % 100);
  const int short_year = static_cast<int>((date.year % 100 + 100) % 100);
  RowStamp::Bytes bytes{};  // century, then "YY/MM/DD,hh:mm"
  char* out = bytes.data();
  PutTwo(out, century);
  PutTwo(out + 2, short_year);
  out[4] = '/';
  PutTwo(out + 5, date.month);
  out[7] = '/';
  PutTwo(out + 8, date.day);
  out[10] = ',';
  PutTwo(out + 11, static_cast<int>(second_of_day / 3600));
  out[13] = ':';
  PutTwo(out + 14, static_cast<int>(second_of_day % 3600 / 60));
  return RowStamp(bytes);
}

}  // namespace kovalt
