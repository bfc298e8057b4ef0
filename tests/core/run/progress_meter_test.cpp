// The rules of a run's progress: a percentage that only grows and reaches 100 with the end,
// a time left from the recent rate, and work weighted by what it costs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "core/param/progress_estimate.h"
#include "core/param/progress_meter.h"

namespace kovalt {
namespace {

using Clock = ProgressMeter::Clock;
using std::chrono::milliseconds;

const Clock::time_point kStart{};

Clock::time_point At(double seconds) {
  return kStart + std::chrono::duration_cast<Clock::duration>(
                      std::chrono::duration<double>(seconds));
}

TEST(ProgressMeterTest, PercentFollowsAHoldingEstimateAndNeverFallsWhenItChanges) {
  ProgressMeter meter;
  // While the estimate holds (done + remaining = 1000) the percentage is its share.
  for (double done : {100.0, 250.0, 400.0}) {
    meter.Update(done, 1000 - done, true, At(done / 100));
    EXPECT_NEAR(meter.Percent(), done / 10, 1e-9);
  }
  // The remaining work turns out larger, then smaller, then done: the bar slows, speeds up,
  // and keeps what it showed.
  struct Step {
    double done;
    double remaining;
  } steps[] = {{410, 4000}, {420, 4000}, {500, 100}, {550, 50}, {560, 0}, {560, 0}};
  double shown = meter.Percent();
  for (const Step& step : steps) {
    meter.Update(step.done, step.remaining, true, At(step.done / 100));
    EXPECT_GE(meter.Percent(), shown) << step.done;
    shown = meter.Percent();
  }
  // The last step leaves nothing: the bar waits just below 100 for the end.
  EXPECT_DOUBLE_EQ(meter.Percent(), ProgressMeter::kBeforeEnd);
  meter.Finish(At(6));
  EXPECT_DOUBLE_EQ(meter.Percent(), 100);
  EXPECT_DOUBLE_EQ(meter.SecondsLeft(), 0);
}

TEST(ProgressMeterTest, TimeLeftComesFromTheRecentRateOnceTheTotalsAreKnown) {
  ProgressMeter meter;
  // 1 % a second for ten seconds, while the totals are a guess: no time left.
  double done = 0;
  for (int tenth = 0; tenth <= 100; ++tenth) {
    done = tenth / 10.0;
    meter.Update(done, 100 - done, tenth >= 50, At(tenth / 10.0));
    if (tenth < 50) {
      EXPECT_LT(meter.SecondsLeft(), 0) << tenth;
    }
  }
  EXPECT_NEAR(meter.SecondsLeft(), 90, 0.5);
  // Then 4 % a second: after the window has passed, the time left follows the new rate
  // (66 % at 4 %/s), not the run's average (34 % in 16 s).
  for (int tenth = 1; tenth <= 60; ++tenth) {
    done += 0.4;
    meter.Update(done, 100 - done, true, At(10 + tenth / 10.0));
  }
  EXPECT_NEAR(meter.Percent(), 34, 1e-6);
  EXPECT_NEAR(meter.SecondsLeft(), 66.0 / 4, 0.5);

  // A stall leaves the time left unknown rather than endless.
  ProgressMeter stalled;
  for (int second = 0; second <= 12; ++second) {
    stalled.Update(second < 2 ? second : 2, 50, true, At(second));
  }
  EXPECT_LT(stalled.SecondsLeft(), 0);
}

TEST(ProgressMeterTest, TimeLeftNeedsHalfASecondOfHistory) {
  ProgressMeter meter;
  meter.Update(10, 90, true, At(0));
  meter.Update(20, 80, true, At(0.2));
  EXPECT_LT(meter.SecondsLeft(), 0);
  meter.Update(30, 70, true, At(0.6));
  EXPECT_NEAR(meter.SecondsLeft(), 0.7 * 0.6 / 0.2, 1e-6);
}

// A synchronise of 10,000 base files of 64 KiB into one comparison folder.
RunWork Sync() {
  RunWork work;
  work.folders = 2;
  work.checked = 1;
  work.changes_files = true;
  return work;
}

double Share(const WorkEstimate& e) { return e.done / (e.done + e.remaining); }

TEST(ProgressEstimateTest, ListingWeighsLittleBesideTheCopiesToCome) {
  RunWork work = Sync();
  work.base_listed = 10000;
  work.base_bytes = 10000ull * 65536;
  work.base_complete = true;
  work.others_listed = 10000;
  const WorkEstimate listed = EstimateWork(work);
  EXPECT_TRUE(listed.totals_known);
  // Half of the files are expected to change before any pair shows otherwise.
  EXPECT_LT(Share(listed), 0.15);

  // A compare of the same folders: the listing is most of the work.
  work.changes_files = false;
  EXPECT_GT(Share(EstimateWork(work)), 0.75);

  // While the base is still listed its size is a guess.
  work = Sync();
  work.base_listed = 5000;
  EXPECT_FALSE(EstimateWork(work).totals_known);
  EXPECT_GT(EstimateWork(work).remaining, 5000 * kListCost);
}

TEST(ProgressEstimateTest, AComparisonFolderListedBeforeTheBaseLeavesTheRunAhead) {
  // The comparison folder lists faster than the base (a share, a slow disk): its entries are
  // counted before any of the base's. Taken for an empty base, the run would look done.
  RunWork work = Sync();
  work.others_listed = 5000;
  const WorkEstimate early = EstimateWork(work);
  EXPECT_FALSE(early.totals_known);
  EXPECT_LT(Share(early), 0.5);
}

TEST(ProgressEstimateTest, PairsDoneTeachHowMuchTheRestWillCost) {
  RunWork work = Sync();
  work.base_listed = work.others_listed = 20000;
  work.base_bytes = 20000ull * 65536;
  work.working = true;
  work.pairs_total = 20000;
  work.sizes_total = work.base_bytes;
  work.pairs_done = 10000;
  work.sizes_done = 10000ull * 65536;

  // Nothing changed so far: the rest is expected to be classified, hardly copied.
  const WorkEstimate equal = EstimateWork(work);
  EXPECT_LT(equal.remaining, 10000 * (kPairCost + 0.01 * kChangeCost) +
                                 0.01 * kByteCost * 10000 * 65536);
  // Everything copied so far: the rest is expected to be copied as well, bytes included.
  work.changes = 10000;
  work.bytes_copied = work.bytes_settled = work.sizes_done;
  const WorkEstimate copied = EstimateWork(work);
  EXPECT_NEAR(copied.remaining, 10000 * (kPairCost + kChangeCost) + kByteCost * 10000 * 65536,
              0.02 * copied.remaining);
  EXPECT_NEAR(Share(copied), 0.5, 0.1);
}

TEST(ProgressEstimateTest, ACopyUnderWayMovesItsBytesFromRemainingToDone) {
  // 1,000 small files copied, then one of 1 GiB, the last pair.
  RunWork work = Sync();
  const std::uint64_t small = 1000 * 4096;
  const std::uint64_t big = 1ull << 30;
  work.base_listed = work.others_listed = 1001;
  work.base_bytes = small + big;
  work.working = true;
  work.pairs_total = 1001;
  work.sizes_total = work.base_bytes;
  work.pairs_done = work.changes = 1000;
  work.sizes_done = work.bytes_copied = work.bytes_settled = small;

  const WorkEstimate before = EstimateWork(work);
  const double whole = before.done + before.remaining;
  double last = Share(before);
  EXPECT_LT(last, 0.25);  // the big file is most of the work
  for (std::uint64_t quarter = 1; quarter <= 3; ++quarter) {
    work.bytes_copied = small + big / 4 * quarter;
    const WorkEstimate during = EstimateWork(work);
    EXPECT_NEAR(during.done + during.remaining, whole, 1e-6 * whole) << quarter;
    EXPECT_GT(Share(during), last);
    last = Share(during);
  }
  work.bytes_copied = work.bytes_settled = small + big;
  work.pairs_done = work.changes = 1001;
  work.sizes_done = work.sizes_total;
  EXPECT_DOUBLE_EQ(EstimateWork(work).remaining, 0);
}

TEST(ProgressEstimateTest, ACopyUnderWayKeepsWhatItHasStillToWriteAhead) {
  // The run's one file is 1 GiB: no pair has shown yet how much is copied, and the prior
  // expects half of the bytes, but the copy under way writes all of its own.
  RunWork work = Sync();
  const std::uint64_t big = 1ull << 30;
  work.base_listed = 1;
  work.base_bytes = big;
  work.working = true;
  work.pairs_total = 1;
  work.sizes_total = big;
  work.copies_open = big;
  for (std::uint64_t quarter = 1; quarter <= 3; ++quarter) {
    work.bytes_copied = big / 4 * quarter;
    const WorkEstimate during = EstimateWork(work);
    EXPECT_GE(during.remaining, kByteCost * static_cast<double>(big - work.bytes_copied))
        << quarter;
    EXPECT_NEAR(Share(during), 0.25 * static_cast<double>(quarter), 0.05) << quarter;
  }
}

}  // namespace
}  // namespace kovalt
