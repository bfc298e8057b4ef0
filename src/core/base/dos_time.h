// MS-DOS date and time fields of ZIP entries: local time, two-second steps, 1980 to 2107.
#pragma once

#include <cstdint>
#include <ctime>

namespace kovalt {

// Returns the DOS date (high 16 bits) and time (low 16 bits) of a time in seconds since 1970,
// in local time. The odd second is dropped; earlier times than 1980-01-01 give that day at
// 00:00:00 and later times than 2107 the last moment of 2107.
std::uint32_t DosDateTime(std::int64_t time);

// Returns the seconds since 1970 that a DOS date and time stand for in local time, or 0 when
// a field is out of range (month 0, day 0, hour 24, ...).
std::int64_t TimeOfDosDateTime(std::uint32_t dos_date_time);

// Returns the seconds since 1970 of local wall-clock fields (year, month, day, hour, minute,
// second; the rest is not read), in the time zone the C library last read.
std::int64_t SecondsOfLocalTime(const std::tm& local);

}  // namespace kovalt
