#include "core/log/log_time.h"

namespace kovalt {

std::tm LocalTime(std::time_t t) {
  std::tm fields{};
  ::localtime_r(&t, &fields);
  return fields;
}

}  // namespace kovalt
