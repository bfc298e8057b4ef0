// Local-time texts of the log: header stamps and file names are built from a run's start.
#pragma once

#include <ctime>

namespace kovalt {

// Returns the broken-down local time of t (the zone rules in force at t).
std::tm LocalTime(std::time_t t);

}  // namespace kovalt
