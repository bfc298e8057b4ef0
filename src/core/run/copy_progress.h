// The progress display of one copy, and its bytes counted in the run's progress.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/param/run_front_end.h"
#include "core/param/run_progress.h"

namespace kovalt {

// Status text of a copy under way; the source's file name follows.
inline constexpr std::string_view kCopyingStatus = "コピー中.. ";  // message 165

// Files above this size show the progress display while they are copied.
inline constexpr std::uint64_t kProgressDisplaySize = 102400;

// The progress display of one copy (shown only for files above kProgressDisplaySize), and its
// bytes counted in the run's progress.
class CopyProgress {
 public:
  CopyProgress(RunFrontEnd* front_end, RunProgress* run, std::uint64_t size,
               std::string_view name)
      : front_end_(size > kProgressDisplaySize ? front_end : nullptr), run_(run), size_(size) {
    if (run_) run_->CopyBegun(size_);
    if (!front_end_) return;
    front_end_->StatusProgress(0, 100);
    front_end_->ShowStatus(std::string(kCopyingStatus) + std::string(name));
  }
  ~CopyProgress() { End(); }
  CopyProgress(const CopyProgress&) = delete;
  CopyProgress& operator=(const CopyProgress&) = delete;

  // Shows the share of the size that done bytes make (a source that grew stops at 100).
  void Update(std::uint64_t done) {
    if (run_ && done > counted_) {
      run_->Copying(done - counted_);
      counted_ = done;
    }
    if (!front_end_) return;
    const int percent =
        size_ == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(100, done * 100 / size_));
    if (percent == shown_) return;
    shown_ = percent;
    front_end_->StatusProgress(1, percent);
  }
  // Shows the copy complete and removes the display.
  void Finish() {
    if (front_end_ && shown_ != 100) front_end_->StatusProgress(1, 100);
    End();
  }

 private:
  void End() {
    if (front_end_) front_end_->StatusProgress(2, 0);
    front_end_ = nullptr;
    if (run_) run_->CopyEnded(counted_, size_);
    run_ = nullptr;
  }

  RunFrontEnd* front_end_;
  RunProgress* run_;
  std::uint64_t counted_ = 0;  // bytes handed to the run's progress
  std::uint64_t size_;
  int shown_ = 0;
};

}  // namespace kovalt
