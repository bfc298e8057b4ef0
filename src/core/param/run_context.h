// The part of a run's aggregate that says what the run reports to and works on.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/param/completion_event.h"
#include "core/param/pending_rows.h"
#include "core/param/run_flags.h"
#include "core/param/run_progress.h"
#include "core/param/run_targets.h"
#include "core/syncset/chk_string.h"

namespace kovalt {

struct CKovaltDoc;
class CompressBackup;
class FileTransfer;
class RunFrontEnd;
class RunRoots;
struct CSyncParam;

// What a run reports to and works on: the front end, the document, the folders and their
// targets, the stop flag, the copy and backup objects, the log and the progress. Shared with
// the run's helper threads through their copies of the context.
struct RunContext {
  RunFrontEnd* front_end = nullptr;
  CKovaltDoc* doc = nullptr;                 // result rows, row index, filter lists
  std::vector<CChkString> folders;           // working copy with the list's check marks
  PendingRows* pending_rows = nullptr;
  std::atomic<int>* stop = &g_bStop;         // the stop flag the run polls
  std::atomic<int>* idle = &g_bIdle;
  FileTransfer* transfer = nullptr;          // the copy of executing runs; none: copies fail
  CompressBackup* backup = nullptr;          // the backup archive; none: nothing is saved
  // The open roots of the local folder entries, made when the run starts and shared by every
  // thread of the run; none: nothing is reached below a root.
  std::shared_ptr<RunRoots> roots;
  // The folder target of each folder entry, set when it is connected.
  std::vector<ConnectedTarget> targets;
  // Asked first for the target of every entry connected; empty: each kind's own back end.
  TargetOpener open_target;

  // The run log; lines end with "\r\n". Each thread of a run writes only its own context's
  // text (a helper's is added after the parts before it once the helper is done).
  std::string log_text;
  // Taken while a question of the run is open: shared by every thread's copy of the context,
  // so that the front end gets one question at a time.
  std::shared_ptr<std::mutex> question_lock = std::make_shared<std::mutex>();
  // Adds a written log file to the run's backup archive; empty until the backup is set up.
  std::function<void(CSyncParam&, const std::filesystem::path& log_file)> log_to_backup;
  // The end-of-run archive step: completes the archives the run wrote and returns false when
  // one could not be; what it says goes to the log text. Empty until the archives are set up.
  std::function<bool(CSyncParam&)> release_archives;
  // The run's progress, counted by each of its threads; made when the listing starts.
  std::shared_ptr<RunProgress> progress;
  // Set at the very end of the run, when a batch waits for it.
  std::shared_ptr<CompletionEvent> completion;
  // List-driven runs: the row index each item of the result list shows, in display order, and
  // for a row action the items it acts on (none: every item). The worker empties both at its end.
  std::vector<std::size_t> listed_rows;
  std::optional<std::vector<std::size_t>> selected_items;

  // Reads the stop flag.
  bool Stopped() const { return stop->load(std::memory_order_relaxed) != 0; }
  void RequestStop() { stop->store(1, std::memory_order_relaxed); }
};

}  // namespace kovalt
