#include "core/run/run_driver.h"

#include "core/archive/archive_place_check.h"
#include "core/param/run_front_end.h"
#include "core/rows/result_row.h"
#include "core/run/compare_thread.h"
#include "core/run/confirmations.h"
#include "core/run/delete_thread.h"
#include "core/run/fill_sync_param.h"
#include "core/run/run_archives.h"

namespace kovalt {
namespace {

bool IsDeleteKind(int kind) { return kind == kRunDeleteCheck || kind == kRunIncrementalDelete; }

bool IsExecutingKind(int kind) {
  return kind == kRunSynchronise || kind == kRunIncrementalDelete;
}

}  // namespace

RunDriver::RunDriver(CSyncParam& param) : param_(param) {}

RunDriver::~RunDriver() {
  worker_.Join();
  Detach();
}

RunStartResult RunDriver::Prepare(int kind, SyncSet& set, const GlobalSettings& settings,
                                  const DataPaths& data, std::time_t now) {
  set_ = nullptr;
  refusal_ = {};
  if (kind < kRunCompare || kind > kRunIncrementalDelete) return RunStartResult::kUnsupported;
  worker_.Join();  // the last run's worker has returned before its context is filled again
  Detach();
  kind_ = kind;
  set.form.list_kind = IsDeleteKind(kind) ? kListDelete : kListUpdate;
  FillSyncParam(param_, set, settings, data, now);
  param_.execute = IsExecutingKind(kind) ? 1 : 0;
  refusal_ = ArchivePlaceRefusal(param_);
  if (!refusal_.empty()) return RunStartResult::kRefused;
  archives_ = std::make_unique<RunArchives>();
  archives_->Attach(param_);
  set_ = &set;
  confirm_ = settings.bNoConfirm == 0;
  return RunStartResult::kStarted;
}

RunStartResult RunDriver::Start(FolderListing* listing, std::function<void()> after) {
  if (set_ == nullptr) return RunStartResult::kNotStarted;
  SyncSet& set = *set_;
  set_ = nullptr;
  if (param_.execute != 0 && confirm_ && param_.front_end != nullptr) {
    const bool go =
        kind_ == kRunSynchronise
            ? ConfirmSynchronise(param_, set.form.list_edited, true, *param_.front_end)
            : ConfirmIncrementalDelete(param_, set.form.list_edited, true, *param_.front_end);
    if (!go) {
      Detach();
      return RunStartResult::kCancelled;
    }
  }
  // Cleared before the thread starts, so that a stop pressed at once is not lost.
  param_.stop->store(0);
  set.form.list_edited = 0;
  done_.Reset();
  worker_result_ = 1;
  const bool delete_kind = IsDeleteKind(kind_);
  const bool started = worker_.Start([this, delete_kind, listing, after = std::move(after)] {
    worker_result_ =
        delete_kind ? DeleteThread(param_, listing) : CompareThread(param_, listing);
    // Only the release puts the archives the run wrote (backups, ZIP targets) in place. The
    // run's common end has done it already; a run that ended early has it done here.
    archives_->Release(param_);
    if (after) after();
    done_.Set();
  });
  if (!started) {
    Detach();
    return RunStartResult::kNotStarted;
  }
  return RunStartResult::kStarted;
}

RunResult RunDriver::Finish() {
  worker_.Join();
  RunResult result;
  if (archives_) {
    result.archives_complete = archives_->Release(param_);  // the first call's result
    result.archive_lines = archives_->Said();
  }
  Detach();
  if (worker_result_ != 0) {
    result.end = RunEnd::kConnectFailed;
  } else if (param_.Stopped()) {
    result.end = RunEnd::kStopped;
  } else if (param_.empty_base_guarded > 0) {
    result.end = RunEnd::kGuarded;
  }
  if (param_.pending_rows != nullptr && param_.doc != nullptr) {
    const std::vector<CResultRow>& rows = param_.doc->rows;
    for (std::size_t i = 0; i < param_.pending_rows->Size(); ++i) {
      const std::size_t index = param_.pending_rows->At(i);
      if (index < rows.size() &&
          (rows[index].action_code & (kOutcomeFailed | kOutcomeSkipped)) != 0) {
        ++result.failed_rows;
      }
    }
  }
  return result;
}

void RunDriver::Detach() {
  if (!archives_) return;
  param_.transfer = nullptr;
  param_.backup = nullptr;
  param_.log_to_backup = nullptr;
  param_.release_archives = nullptr;
  archives_.reset();
}

}  // namespace kovalt
