// RunDriver: one run of a sync set from its start to its result, the same for every front end.
// It fills the run context, refuses the settings no run may go ahead with, attaches the run's
// archive objects (ZIP targets, the backup archive and its copy), asks the confirmation of the
// runs that change files, clears the stop flag and starts the worker, whose first step
// connects every checked folder entry (ConnectTarget) and ends the run at once when one cannot
// be used. Once the worker has returned, the end-of-run archive step puts the archives in
// place, and the driver reports how the run went. The front end only shows it.
#pragma once

#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/param/completion_event.h"
#include "core/param/sync_param.h"
#include "core/run/listing_run.h"
#include "core/run/run_worker.h"
#include "core/settings/data_folder.h"
#include "core/settings/global_settings.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

class RunArchives;

inline constexpr std::string_view kSystemErrorText = "system error occurred.";
// The refusal of a list-driven run over a list of no known kind.
inline constexpr std::string_view kUnknownListKindText =
    "リストの種類が不明なため、リストの処理を実行できません。";

// What became of a run start.
enum class RunStartResult {
  kStarted,      // the worker runs
  kRefused,      // the settings refuse the run; RefusalText() says why, nothing was asked
  kCancelled,    // a confirmation was answered with Cancel (or by a policy that changes nothing)
  kNotStarted,   // the thread could not be made ("system error occurred.")
  kUnsupported,  // the run kind is not available here
};

// How a started run ended.
enum class RunEnd {
  kDone,           // the run went through (rows may have failed)
  kConnectFailed,  // a folder entry could not be used: the worker ended at once, no end message
  kStopped,        // the stop flag ended the run
  kGuarded,        // an incremental delete left a folder alone: the base listed nothing
};

// What a run left for its front end once its worker has returned.
struct RunResult {
  RunEnd end = RunEnd::kDone;
  // Rows this run acted on (the pending rows) whose action failed or was skipped.
  std::size_t failed_rows = 0;
  // False when an archive the run wrote could not be completed (the run log says why).
  bool archives_complete = true;
  // The lines the end-of-run archive step added to the run log: failures and notes.
  std::vector<std::string> archive_lines;
};

class RunDriver {
 public:
  // param is the run context every run of this driver fills and works on; its front end and
  // pending rows are set by the owner, and both outlive the driver.
  explicit RunDriver(CSyncParam& param);
  // Waits for a worker still running and takes the archive objects off the context.
  ~RunDriver();
  RunDriver(const RunDriver&) = delete;
  RunDriver& operator=(const RunDriver&) = delete;

  // Prepares a run of kind 0 (compare), 1 (synchronise), 2 (delete check), 3 (incremental
  // delete), 4 (list compare) or 5 (list synchronise) of set: sets the form's list kind (a
  // list-driven run keeps the list's), fills the context at time now, sets the execute flag,
  // refuses settings no run may go ahead with (ArchivePlaceRefusal) and attaches the run's
  // archive objects. Returns kStarted when the run may go on to Start.
  RunStartResult Prepare(int kind, SyncSet& set, const GlobalSettings& settings,
                         const DataPaths& data, std::time_t now = std::time(nullptr));
  // For a prepared list-driven run: the row index each item of the result list shows, in
  // display order, and for a row action the items it acts on (a row action asks nothing).
  void SetList(std::vector<std::size_t> listed_rows,
               std::optional<std::vector<std::size_t>> selected_items = std::nullopt);

  // For a prepared run started by a batch row: confirm says whether the run asks, both its
  // confirmation before the start and the questions during the run (the context's confirm
  // member), in place of bNoConfirm and the interactive default.
  void SetConfirm(bool confirm);

  // Why the last Prepare refused the run (empty when it did not).
  std::string_view RefusalText() const { return refusal_; }

  // Starts the prepared run: asks the confirmation of kinds 1, 3 and 5 (not of a row action)
  // through the context's front end (unless bNoConfirm), then clears the stop flag and, for a
  // run that makes a new list, the list-edited flag, and starts the worker. listing, when given, carries the folders' listing from a synchronise
  // (which leaves it there) to the incremental delete that follows (which uses it instead of
  // listing again); it must outlive the worker. after, when given, is called on the worker
  // thread once the worker has returned and the archives are in place. A run that does not
  // start has its archive objects taken off the context again.
  RunStartResult Start(FolderListing* listing = nullptr, std::function<void()> after = {});

  // Waits up to timeout for the started worker to return; true once it has.
  bool WaitFor(std::chrono::milliseconds timeout) { return done_.WaitFor(timeout); }

  // Asks the running worker to stop at its next check.
  void RequestStop() { param_.RequestStop(); }

  // Waits for the worker, takes the archive objects off the context and reports how the run
  // went. Call once per started run.
  RunResult Finish();

  // Waits for a worker still running.
  void Join() { worker_.Join(); }

 private:
  void Detach();

  CSyncParam& param_;
  SyncSet* set_ = nullptr;
  int kind_ = kRunCompare;
  bool confirm_ = true;
  std::string_view refusal_;
  std::unique_ptr<RunArchives> archives_;
  RunWorker worker_;
  CompletionEvent done_;
  int worker_result_ = 1;
};

}  // namespace kovalt
