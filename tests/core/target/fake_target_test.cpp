// The in-memory back end's own settings: what its address asks for is what it does.
#include "support/fake_target.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// The fault setting is checked by counting: fail_after=3 lets the two MakeFolder calls and SetTime
// succeed, so the fourth operation, Lookup, fails with source "fake", and Operations still counts
// that failed call, giving 4.
TEST(FakeTargetTest, AddressSetsPrecisionCaseAndFaults) {
  const auto settings = test::ParseFakeAddress("fake://x?precision=60&case=fold&fail_after=3");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->precision, 60);
  EXPECT_TRUE(settings->fold_case);
  EXPECT_EQ(settings->fail_after, 3);
  // An unknown key, or an address without the fake scheme, makes parsing fail.
  EXPECT_FALSE(test::ParseFakeAddress("fake://x?speed=fast"));
  EXPECT_FALSE(test::ParseFakeAddress("/data"));

  auto target = test::FakeTarget::Open("fake://x?precision=60&case=fold&fail_after=3",
                                       std::make_shared<test::FakeStore>());
  EXPECT_EQ(target->Traits().time_precision, 60);
  EXPECT_FALSE(target->Traits().case_sensitive);
  EXPECT_TRUE(target->MakeFolder("a"));
  EXPECT_TRUE(target->MakeFolder("b"));
  EXPECT_TRUE(target->SetTime("a", {1700000059, 0}));
  EXPECT_EQ(target->Lookup("A").Error().source, "fake");  // the fourth operation
  EXPECT_EQ(target->Operations(), 4);
}

TEST(FakeTargetTest, TimesAreCutToThePrecision) {
  auto target =
      test::FakeTarget::Open("fake://x?precision=60", std::make_shared<test::FakeStore>());
  ASSERT_TRUE(target->MakeFolder("a"));
  ASSERT_TRUE(target->SetTime("a", {1700000059, 5}));
  // Precision 60 cuts 1700000059 down to the whole minute below, 1700000040 (60 × 28333334), and
  // drops the 5 nanoseconds.
  EXPECT_EQ(target->Lookup("a")->modified, (TargetTime{1700000040, 0}));
}

}  // namespace
}  // namespace kovalt
