#include "core/run/run_driver.h"

#include "core/archive/archive_place_check.h"
#include "core/param/run_front_end.h"
#include "core/rows/result_row.h"
#include "core/run/compare_thread.h"
#include "core/run/confirmations.h"
#include "core/run/delete_thread.h"
#include "core/run/fill_sync_param.h"
#include "core/run/list_compare_thread.h"
#include "core/run/list_sync_thread.h"
#include "core/run/run_archives.h"

namespace kovalt {
namespace {

bool IsDeleteKind(int kind) { return kind == kRunDeleteCheck || kind == kRunIncrementalDelete; }

bool IsExecutingKind(int kind) {
  return kind == kRunSynchronise || kind == kRunIncrementalDelete || kind == kRunListSync;
}

bool IsListKind(int kind) { return kind == kRunListCompare || kind == kRunListSync; }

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
  if (kind < kRunCompare || kind > kRunListSync) return RunStartResult::kUnsupported;
  worker_.Join();  // the last run's worker has returned before its context is filled again
  Detach();
  kind_ = kind;
  if (!IsListKind(kind)) set.form.list_kind = IsDeleteKind(kind) ? kListDelete : kListUpdate;
  FillSyncParam(param_, set, settings, data, now);
  param_.execute = IsExecutingKind(kind) ? 1 : 0;
  param_.list_mode = IsListKind(kind);
  refusal_ = ArchivePlaceRefusal(param_);
  // A list of no known kind (a damaged settings file) is neither copied nor deleted from.
  if (refusal_.empty() && IsListKind(kind) && param_.list_kind != kListUpdate &&
      param_.list_kind != kListDelete) {
    refusal_ = kUnknownListKindText;
  }
  if (!refusal_.empty()) return RunStartResult::kRefused;
  archives_ = std::make_unique<RunArchives>();
  archives_->Attach(param_);
  set_ = &set;
  confirm_ = settings.bNoConfirm == 0;
  return RunStartResult::kStarted;
}

void RunDriver::SetList(std::vector<std::size_t> listed_rows,
                        std::optional<std::vector<std::size_t>> selected_items) {
  param_.listed_rows = std::move(listed_rows);
  param_.selected_items = std::move(selected_items);
}

void RunDriver::SetConfirm(bool confirm) {
  confirm_ = confirm;
  param_.confirm = confirm;
}

RunStartResult RunDriver::Start(FolderListing* listing, std::function<void()> after) {
  if (set_ == nullptr) return RunStartResult::kNotStarted;
  SyncSet& set = *set_;
  set_ = nullptr;
  const bool row_action = kind_ == kRunListSync && param_.selected_items.has_value();
  if (param_.execute != 0 && confirm_ && !row_action && param_.front_end != nullptr) {
    RunFrontEnd& fe = *param_.front_end;
    const bool go =
        kind_ == kRunSynchronise   ? ConfirmSynchronise(param_, set.form.list_edited, true, fe)
        : kind_ == kRunListSync    ? ConfirmListSync(param_, fe)
                                   : ConfirmIncrementalDelete(param_, set.form.list_edited, true, fe);
    if (!go) {
      Detach();
      return RunStartResult::kCancelled;
    }
  }
  // Cleared before the thread starts, so that a stop pressed at once is not lost.
  param_.stop->store(0);
  if (!IsListKind(kind_)) set.form.list_edited = 0;
  done_.Reset();
  worker_result_ = 1;
  const int kind = kind_;
  const bool started = worker_.Start([this, kind, listing, after = std::move(after)] {
    switch (kind) {
      case kRunListCompare: worker_result_ = ListCompareThread(param_); break;
      case kRunListSync: worker_result_ = ListSyncThread(param_); break;
      case kRunDeleteCheck:
      case kRunIncrementalDelete: worker_result_ = DeleteThread(param_, listing); break;
      default: worker_result_ = CompareThread(param_, listing); break;
    }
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
  // A target whose rewrite failed holds none of what the run wrote to it.
  if (!param_.unfinished_targets.empty()) {
    result.archives_complete = false;
    result.archive_lines.insert(result.archive_lines.end(), param_.unfinished_targets.begin(),
                                param_.unfinished_targets.end());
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
    // A row announced twice (a delete list's folder, deferred, then removed) counts once.
    const std::vector<CResultRow>& rows = param_.doc->rows;
    std::vector<bool> counted(rows.size());
    for (std::size_t i = 0; i < param_.pending_rows->Size(); ++i) {
      const std::size_t index = param_.pending_rows->At(i);
      if (index < rows.size() && !counted[index] &&
          (rows[index].action_code & (kOutcomeFailed | kOutcomeSkipped)) != 0) {
        counted[index] = true;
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
