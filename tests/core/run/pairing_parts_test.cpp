// The split of a run's pairing into parts: as many as the machine runs at once (twice that
// for a run that copies between local folders), but never so many twins of a base target that their listings
// together outgrow what the run holds for a large base.
#include "core/run/pairing_parts.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace kovalt {
namespace {

TEST(PairingPartCountTest, FollowsTheCoresAndBoundsTheTwinsListings) {
  struct Case {
    const char* what;
    std::size_t records;
    unsigned cores;
    bool copies;
    bool twin_listings;
    std::size_t parts;
  };
  const Case cases[] = {
      {"a compare: one part a core", 10'000, 4, false, false, 4},
      {"a copy: two parts a core", 10'000, 4, true, false, 8},
      {"at least two parts", 10'000, 1, false, false, 2},
      {"local base: the records do not matter", 5'000'000, 16, true, false, 32},
      {"small base through twins: one part a core", 10'000, 4, true, true, 4},
      // Each twin lists the whole base again: a million records each on 31 twins would
      // hold more than thirty times what one listing holds.
      {"twins of a large base on many cores", 1'000'000, 16, true, true, 2},
      {"twins of a middling base", 200'000, 16, true, true, 6},
      {"twins of a huge base: still one", 50'000'000, 64, true, true, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PairingPartCount(c.records, c.cores, c.copies, c.twin_listings), c.parts)
        << c.what;
  }
}

}  // namespace
}  // namespace kovalt
