/*
 * Gathers the run's counts in atomics that any thread adds to without a lock, and lets at most one
 * thread per kReportInterval read them all, feed the estimate to the meter and show the figures.
 * Report claims its turn with a compare-exchange on next_report_, then works under report_mutex_
 * so that reports come one at a time. BeginWork forces a report at the phase change, and Finish
 * shows the done figures and stops later reports through finished_.
 */
#include "core/param/run_progress.h"

#include "core/param/run_front_end.h"

namespace kovalt {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

RunProgress::RunProgress(RunFrontEnd* front_end, const RunWork& shape)
    : front_end_(front_end), shape_(shape) {}

void RunProgress::Listed(bool base, std::uint64_t size) {
  if (base) {
    base_listed_.fetch_add(1, kRelaxed);
    base_bytes_.fetch_add(size, kRelaxed);
  } else {
    others_listed_.fetch_add(1, kRelaxed);
  }
  Report(false);
}

void RunProgress::BaseListed() {
  base_complete_.store(true);
  Report(false);
}

void RunProgress::BeginWork(std::int64_t pairs) {
  pairs_total_.store(pairs);
  // Each checked comparison folder may take a copy of every base byte listed, so the total weighs
  // the base bytes times the checked folders; a delete run copies nothing and weighs 0. Example: 2
  // GB listed with 3 checked folders gives 6 GB.
  const std::uint64_t each = shape_.deletes ? 0 : base_bytes_.load();
  sizes_total_.store(each * static_cast<std::uint64_t>(shape_.checked));
  base_complete_.store(true);
  working_.store(true);
  Report(true);
}

void RunProgress::Paired(std::int64_t pairs, std::uint64_t size) {
  pairs_done_.fetch_add(pairs, kRelaxed);
  // Each pair weighs the base entry's size, so 3 pairs of a 1 MB file add 3 MB.
  sizes_done_.fetch_add(size * static_cast<std::uint64_t>(pairs), kRelaxed);
  Report(false);
}

void RunProgress::Changed() { changes_.fetch_add(1, kRelaxed); }

void RunProgress::Copying(std::uint64_t bytes) {
  bytes_copied_.fetch_add(bytes, kRelaxed);
  Report(false);
}

void RunProgress::CopyBegun(std::uint64_t size) { copies_open_.fetch_add(size, kRelaxed); }

void RunProgress::CopyEnded(std::uint64_t bytes, std::uint64_t size) {
  bytes_settled_.fetch_add(bytes, kRelaxed);
  copies_open_.fetch_sub(size, kRelaxed);
}

void RunProgress::Finish() {
  std::lock_guard lock(report_mutex_);
  finished_ = true;
  meter_.Finish(Clock::now());
  Show(Snapshot(), RunPhase::kDone);
}

void RunProgress::Report(bool forced) {
  const Clock::time_point now = Clock::now();
  Clock::rep next = next_report_.load(kRelaxed);
  if (!forced && now.time_since_epoch().count() < next) return;
  // One thread takes the turn; the others go on with their work.
  const Clock::rep after = (now + kReportInterval).time_since_epoch().count();
  if (forced) {
    next_report_.store(after, kRelaxed);
  } else if (!next_report_.compare_exchange_strong(next, after, kRelaxed)) {
    return;
  }

  std::lock_guard lock(report_mutex_);
  // After Finish the done figures stay; a late report from another thread must not replace them.
  if (finished_) return;
  const RunWork work = Snapshot();
  const WorkEstimate estimate = EstimateWork(work);
  meter_.Update(estimate.done, estimate.remaining, estimate.totals_known, Clock::now());
  Show(work, work.working ? RunPhase::kWorking : RunPhase::kListing);
}

RunWork RunProgress::Snapshot() const {
  RunWork work = shape_;
  work.base_listed = base_listed_.load();
  work.base_bytes = base_bytes_.load();
  work.base_complete = base_complete_.load();
  work.others_listed = others_listed_.load();
  work.working = working_.load();
  work.pairs_total = pairs_total_.load();
  work.pairs_done = pairs_done_.load();
  work.sizes_total = sizes_total_.load();
  work.sizes_done = sizes_done_.load();
  work.changes = changes_.load();
  work.bytes_copied = bytes_copied_.load();
  work.bytes_settled = bytes_settled_.load();
  work.copies_open = copies_open_.load();
  return work;
}

void RunProgress::Show(const RunWork& work, RunPhase phase) {
  if (front_end_ == nullptr) return;
  RunProgressFigures figures;
  figures.phase = phase;
  figures.percent = meter_.Percent();
  figures.seconds_left = meter_.SecondsLeft();
  figures.listed = work.base_listed + work.others_listed;
  figures.pairs_done = work.pairs_done;
  figures.pairs_total = work.pairs_total;
  figures.changed = work.changes;
  figures.bytes_copied = work.bytes_copied;
  front_end_->ShowRunProgress(figures);
}

}  // namespace kovalt
