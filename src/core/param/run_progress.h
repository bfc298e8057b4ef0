// The progress of one run, counted by every thread of the run and reported to its front end:
// the listing threads count entries, the pairing threads pairs and changed files, the copier
// bytes. At most every kReportInterval (and at the phase changes) one of them turns the counts
// into figures (ProgressMeter over EstimateWork) and hands them to the front end; the reports
// come one at a time, in order, from whichever thread of the run made them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "core/param/progress_estimate.h"
#include "core/param/progress_meter.h"
#include "core/param/run_progress_figures.h"

namespace kovalt {

class RunFrontEnd;

class RunProgress {
 public:
  static constexpr std::chrono::milliseconds kReportInterval{50};

  // shape gives the folders, the checked comparison folders and the kind of run; its counts
  // are ignored.
  RunProgress(RunFrontEnd* front_end, const RunWork& shape);
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // An entry went into a scan map; size counts for a file of the base folder.
  void Listed(bool base, std::uint64_t size);
  // The base folder's listing is complete.
  void BaseListed();
  // The listing is over: pairs are to be classified (for a delete run, comparison entries to
  // be looked up). The base files' sizes listed weigh each pair's copy.
  void BeginWork(std::int64_t pairs);
  // pairs were classified for one base entry of the given size (0 for a folder).
  void Paired(std::int64_t pairs, std::uint64_t size);
  // A file was copied or removed.
  void Changed();
  // A copy of a file of size bytes began.
  void CopyBegun(std::uint64_t size);
  // A copy wrote bytes more.
  void Copying(std::uint64_t bytes);
  // The copy begun with size ended (done, failed or stopped) after writing bytes in all.
  void CopyEnded(std::uint64_t bytes, std::uint64_t size);
  // The run went through its end: the figures reach 100 % with no time left.
  void Finish();

 private:
  using Clock = ProgressMeter::Clock;
  // Reports the figures when kReportInterval has passed since the last report, or always
  // when forced.
  void Report(bool forced);
  // Reads every count once.
  RunWork Snapshot() const;
  // Hands the meter's figures to the front end; report_mutex_ is held.
  void Show(const RunWork& work, RunPhase phase);

  RunFrontEnd* front_end_;
  const RunWork shape_;
  std::atomic<std::int64_t> base_listed_{0};
  std::atomic<std::uint64_t> base_bytes_{0};
  std::atomic<std::int64_t> others_listed_{0};
  std::atomic<bool> base_complete_{false};
  std::atomic<bool> working_{false};
  std::atomic<std::int64_t> pairs_total_{0};
  std::atomic<std::uint64_t> sizes_total_{0};
  std::atomic<std::int64_t> pairs_done_{0};
  std::atomic<std::uint64_t> sizes_done_{0};
  std::atomic<std::int64_t> changes_{0};
  std::atomic<std::uint64_t> bytes_copied_{0};
  std::atomic<std::uint64_t> bytes_settled_{0};
  std::atomic<std::uint64_t> copies_open_{0};
  std::atomic<Clock::rep> next_report_{0};  // time since the clock's epoch

  std::mutex report_mutex_;  // one report at a time, in order
  ProgressMeter meter_;
  bool finished_ = false;
};

}  // namespace kovalt
