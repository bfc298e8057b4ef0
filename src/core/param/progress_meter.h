// Turns the work done and the work still expected into one percentage that only grows and
// reaches 100 with the run's end, and a time left from the recent rate.
//
// Each step of work moves the percentage by its share of what was left:
//   p += (100 - p) * step / (step + remaining).
// While the estimate holds, p is done / (done + remaining); when the estimate changes, the part
// still to come is spread over what is left of the bar, so p never falls and never jumps.
#pragma once

#include <chrono>
#include <deque>
#include <utility>

namespace kovalt {

class ProgressMeter {
 public:
  using Clock = std::chrono::steady_clock;

  // The rate is taken over this much of the recent past; a time left needs at least kMinSpan
  // of it.
  static constexpr std::chrono::milliseconds kRateWindow{5000};
  static constexpr std::chrono::milliseconds kMinSpan{500};
  // The highest percentage before Finish: work may still follow the last counted step.
  static constexpr double kBeforeEnd = 99.9;

  // Takes the work done so far (cost units, never less than before) and the work still
  // expected at now. A time left is given only when totals_known (the remaining work then
  // rests on counts, not on a guess).
  void Update(double done, double remaining, bool totals_known, Clock::time_point now);
  // The run ended: 100 %, nothing left.
  void Finish(Clock::time_point now);

  double Percent() const;
  // Seconds left at the recent rate; below 0 while not known.
  double SecondsLeft() const { return seconds_left_; }

 private:
  double fraction_ = 0;  // 0 to 1
  double done_ = 0;
  bool finished_ = false;
  double seconds_left_ = -1;
  std::deque<std::pair<Clock::time_point, double>> samples_;  // time, fraction
};

}  // namespace kovalt
