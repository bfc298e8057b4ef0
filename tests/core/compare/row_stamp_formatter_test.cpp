#include "core/rows/row_stamp_formatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "support/zone_guard.h"

namespace kovalt {
namespace {

std::string Both(const RowStamp& stamp) {
  const RowStamp::Bytes bytes = stamp.AllBytes();
  return std::string(bytes.data(), 2) + stamp.Text();
}

// The fast texts are FormatRowStamp's texts, in zones with summer time, half-hour offsets and
// changes, leap seconds, and at the edges of the ranges.
TEST(RowStampFormatterTest, GivesTheSameTextsAsLocaltime) {
  const char* zones[] = {"UTC",           "Asia/Tokyo",          "America/New_York",
                         "Europe/London", "Australia/Lord_Howe", "Asia/Kolkata",
                         "right/UTC",     "Pacific/Chatham"};
  for (const char* zone : zones) {
    test::ZoneGuard guard(zone);
    RowStampFormatter formatter;
    auto check = [&](std::int64_t t) {
      ASSERT_EQ(Both(formatter.Format(t)), Both(FormatRowStamp(t))) << zone << " at " << t;
    };
    // Two years, in steps that are no divisor of an hour or a day, reaching every minute
    // position and both sides of each summer-time change.
    for (std::int64_t t = 1672531200; t < 1672531200 + 2 * 366 * 86400LL; t += 2221) check(t);
    // Days before 1970 (negative day numbers) through 1965 and 1966.
    for (std::int64_t t = -157766400; t < -157766400 + 2 * 365 * 86400LL; t += 7919) check(t);
    for (std::int64_t t : {1LL, -1LL, 59LL, 86399LL, 86400LL, -86401LL, -2208988800LL,
                           -62135596800LL, 4102444800LL, 253402300799LL, 253402300800LL,
                           -300000000001LL, 300000000001LL, 915148800LL, 915148799LL}) {
      check(t);
    }
  }
}

TEST(RowStampFormatterTest, TimeZeroIsBlank) {
  RowStampFormatter formatter;
  const RowStamp stamp = formatter.Format(0);
  EXPECT_EQ(Both(stamp), "    /  /  ,  :  ");
}

}  // namespace
}  // namespace kovalt
