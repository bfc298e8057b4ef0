/*
 * Checks that a CompareBlock stores as five 4-byte little-endian fields, 20 bytes in all with -1
 * as four 0xff bytes, loads back equal, and that a 19-byte input loads as nothing.
 */
#include "core/rows/compare_block.h"

#include <gtest/gtest.h>

#include <string>

namespace kovalt {
namespace {

TEST(CompareBlockTest, StoredFormHasTheFixedOffsetsAndZeroPadding) {
  const CompareBlock block{3, 2, 1, -1, 1};
  const std::string expected("\x03\0\0\0" "\x02\0\0\0" "\x01\0\0\0" "\xff\xff\xff\xff"
                             "\x01\0\0\0", 20);
  const auto stored = StoreCompareBlock(block);
  EXPECT_EQ(std::string(stored.begin(), stored.end()), expected);
  EXPECT_EQ(LoadCompareBlock(expected), block);
  EXPECT_EQ(LoadCompareBlock(expected.substr(0, 19)), std::nullopt);
}

}  // namespace
}  // namespace kovalt
