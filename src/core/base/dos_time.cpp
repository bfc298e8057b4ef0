#include "core/base/dos_time.h"

#include <ctime>

namespace kovalt {
namespace {

constexpr std::uint32_t kFirstDosDay = (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
constexpr std::uint32_t kLastDosMoment =
    ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);  // 2107-12-31 23:59:58

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::uint32_t DosDateTime(std::int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return kFirstDosDay;
  const int year = local.tm_year + 1900;
  if (year < 1980) return kFirstDosDay;
  if (year > 2107) return kLastDosMoment;
  const auto date = static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 |
                                               local.tm_mday);
  const auto clock = static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 |
                                                local.tm_sec / 2);
  return date << 16 | clock;
}

std::int64_t TimeOfDosDateTime(std::uint32_t dos_date_time) {
  const std::uint32_t date = dos_date_time >> 16;
  const std::uint32_t clock = dos_date_time & 0xFFFF;
  std::tm local{};
  local.tm_year = static_cast<int>(date >> 9) + 80;
  local.tm_mon = static_cast<int>(date >> 5 & 0x0F) - 1;
  local.tm_mday = static_cast<int>(date & 0x1F);
  local.tm_hour = static_cast<int>(clock >> 11);
  local.tm_min = static_cast<int>(clock >> 5 & 0x3F);
  local.tm_sec = static_cast<int>(clock & 0x1F) * 2;
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday == 0 || local.tm_hour > 23 ||
      local.tm_min > 59 || local.tm_sec > 59) {
    return 0;
  }
  return SecondsOfLocalTime(local);
}

std::int64_t SecondsOfLocalTime(const std::tm& local) {
  // The fields read as UTC, then moved by the zone's offset at that moment. mktime would do
  // the same but reads the zone's file again at every call, which a listing of a million
  // entries cannot afford; localtime_r keeps the zone it has.
  const std::int64_t as_utc = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1,
                                            local.tm_mday) * 86400 +
                              local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  std::int64_t guess = as_utc;
  // Twice: the offset at the first guess may be the other side of a change of offset.
  for (int pass = 0; pass < 2; ++pass) {
    const std::time_t t = static_cast<std::time_t>(guess);
    std::tm at{};
    if (::localtime_r(&t, &at) == nullptr) return 0;
    const std::int64_t next = as_utc - at.tm_gmtoff;
    if (next == guess) break;
    guess = next;
  }
  return guess;
}

}  // namespace kovalt
