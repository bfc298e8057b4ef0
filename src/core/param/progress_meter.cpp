/*
 * Keeps a fraction of the run that never falls, folds the new work of each Update into it, and
 * keeps timed samples of it from which a time left follows; Finish pins it at the end.
 */
#include "core/param/progress_meter.h"

#include <algorithm>

namespace kovalt {
namespace {

// Samples closer together than this add nothing to the rate and only fill the window.
constexpr std::chrono::milliseconds kSampleGap{50};

}  // namespace

void ProgressMeter::Update(double done, double remaining, bool totals_known,
                           Clock::time_point now) {
  if (finished_) return;
  const double step = done - done_;
  if (step > 0) {
    done_ = done;
    remaining = std::max(0.0, remaining);
    // Example: at 0.5 with a step of 10 and 30 remaining, 0.5 + 0.5 × 10 / 40 gives 0.625.
    fraction_ += (1 - fraction_) * step / (step + remaining);
    fraction_ = std::min(fraction_, 1.0);
  }
  if (samples_.empty() || now - samples_.back().first >= kSampleGap) {
    samples_.emplace_back(now, fraction_);
  }
  while (samples_.size() > 2 && now - samples_[1].first >= kRateWindow) samples_.pop_front();

  seconds_left_ = -1;
  if (!totals_known) return;
  const auto [then, fraction_then] = samples_.front();
  const double span = std::chrono::duration<double>(now - then).count();
  const double moved = fraction_ - fraction_then;
  if (span < std::chrono::duration<double>(kMinSpan).count() || moved <= 0) return;
  // The oldest sample in the window gives the rate: 0.1 gained over 2 s with 0.4 still to go
  // leaves 8 s.
  seconds_left_ = (1 - fraction_) * span / moved;
}

void ProgressMeter::Finish(Clock::time_point now) {
  fraction_ = 1;
  finished_ = true;
  seconds_left_ = 0;
  samples_.emplace_back(now, fraction_);
}

double ProgressMeter::Percent() const {
  return finished_ ? 100.0 : std::min(100 * fraction_, kBeforeEnd);
}

}  // namespace kovalt
