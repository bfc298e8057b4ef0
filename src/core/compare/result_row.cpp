/*
 * Implements the text side of RowStamp and builds stamps from times. Text reads up to the first
 * zero byte or all 17 bytes, SetText zero-fills before copying at most 16 bytes, and SortKey puts
 * the two century digits before the text. FormatRowStamp renders local time into that layout and
 * uses a blank template when the time is 0 or cannot be converted.
 */
#include "core/compare/result_row.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kovalt {

std::string_view RowStamp::Text() const {
  // Without a terminator find returns end, so all 17 bytes are taken.
  const auto end = std::find(text.begin(), text.end(), '\0');
  return {text.data(), static_cast<std::size_t>(end - text.begin())};
}

void RowStamp::SetText(std::string_view value) {
  // Zero-filling first leaves every byte after the text at zero, so equal texts give equal arrays
  // and compare equal.
  text.fill('\0');
  std::copy_n(value.begin(), std::min(value.size(), text.size() - 1), text.begin());
}

std::string RowStamp::SortKey() const {
  std::string key(century.begin(), century.end());
  key.append(Text());
  return key;
}

RowStamp FormatRowStamp(std::int64_t seconds) {
  RowStamp stamp;
  if (seconds == 0) {
    stamp.century = {' ', ' '};
    stamp.SetText("  /  /  ,  :  ");
    return stamp;
  }
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time that local time cannot express gets the same blank stamp as time 0.
  if (localtime_r(&when, &local) == nullptr) {
    stamp.century = {' ', ' '};
    stamp.SetText("  /  /  ,  :  ");
    return stamp;
  }
  const long long year = 1900LL + local.tm_year;
  // The extra +100 and %100 keep both values in 0 to 99 for negative years; year -50 gives century
  // 0 and short year 50.
  const int century = static_cast<int>(((year / 100) % 100 + 100) % 100);
  const int short_year = static_cast<int>((year % 100 + 100) % 100);
  stamp.century = {static_cast<char>('0' + century / 10), static_cast<char>('0' + century % 10)};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d,%02d:%02d", short_year, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min);
  stamp.SetText(buffer);
  return stamp;
}

}  // namespace kovalt
