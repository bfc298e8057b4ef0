// CSyncParam: the run context handed to a worker. It carries a snapshot of the sync set's
// options and the global settings a run needs, pointers to the document's data, and the run's
// working state. Filled by FillSyncParam at the start of every run.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/compare/result_row.h"
#include "core/compare/row_stamp_formatter.h"
#include "core/run/completion_event.h"
#include "core/run/run_flags.h"
#include "core/run/run_progress.h"
#include "core/run/run_targets.h"
#include "core/scan/regex_cache.h"
#include "core/syncset/chk_string.h"
#include "core/syncset/sync_set.h"

namespace kovalt {

class RunFrontEnd;
class RunRoots;
class FileTransfer;
class CompressBackup;

// Run kinds.
inline constexpr int kRunCompare = 0;
inline constexpr int kRunSynchronise = 1;
inline constexpr int kRunDeleteCheck = 2;
inline constexpr int kRunIncrementalDelete = 3;
inline constexpr int kRunListCompare = 4;
inline constexpr int kRunListSync = 5;
inline constexpr int kRunFtpClose = 12;

// The local and FTP comparison settings a run uses.
struct CompareSettings {
  std::int32_t method = 0;
  std::int32_t difidx = 2;
  std::uint8_t exception = 1;
  std::int32_t limit_index = 2;
  std::int32_t ftp_method = 0;
  std::uint8_t ftp_exception = 1;
  std::int32_t ftp_limit_index = 2;
  std::uint8_t think_char_large = 1;  // ThinkCharLarge
  std::uint8_t force_small_copy = 0;  // ForceSmallCopy
};

// Rows waiting to be shown by the front end. The worker appends, the UI thread reads.
class PendingRows {
 public:
  // Appends a row index and returns the new count.
  std::size_t Append(std::size_t row_index) {
    std::lock_guard lock(mutex_);
    rows_.push_back(row_index);
    return rows_.size();
  }
  // Returns the row index at position i (0-based), or SIZE_MAX when there is none.
  std::size_t At(std::size_t i) const {
    std::lock_guard lock(mutex_);
    return i < rows_.size() ? rows_[i] : SIZE_MAX;
  }
  std::size_t Size() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::size_t> rows_;
};

struct CSyncParam {
  // --- where the run reports and what it works on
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

  // --- snapshot of the form
  std::int32_t extension_mode = 0;
  std::int32_t file_name_mode = 0;
  std::int32_t folder_name_mode = 0;
  bool owned = false;
  std::int32_t compressed_backup = 0;
  bool list_mode = false;
  std::int32_t execute = 0;
  std::int32_t include_subfolders = 0;
  std::uint32_t option_flags = kOptDuplicateCopy | kOptOverwrite;
  std::uint8_t attribute_operation = 0;
  std::int32_t attribute_handling = 2;  // ATTRIBUTE
  std::int32_t archive_location_mode = 0;
  std::string fixed_archive_folder;
  std::int32_t archive_name_mode = 0;
  std::string fixed_archive_name;
  std::int32_t backup_method = 0;
  std::int32_t create_log = 0;
  std::int32_t archive_format = 0;
  std::time_t start_time = 0;
  std::string log_settings = kDefaultLogSettings;
  std::string fixed_log_name;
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
  std::int32_t sort_after_run = -1;  // EXECSORT
  bool sort_second_direction = false;  // the list's sort direction, kept by the sort after a run
  CompareSettings compare;
  std::int32_t ftp_log_output = 0;
  std::int32_t ftp_client_kind = 0;
  std::int32_t encode_conversion = 0;
  std::int32_t list_kind = kListUpdate;
  bool confirm = true;
  bool subfolder_delete_check = false;  // bSubfolderDelchk: ask before removing a folder
  std::int64_t cab_media_size = 1440 * 1024;
  std::int32_t cab_escape_count = 3;
  std::int32_t acl_copy = 0;
  std::int32_t fsync = 0;  // FSYNC: copies are flushed to disk before they count as done
  std::int32_t strict_drive_check = 1;  // STRICT
  std::int32_t size_mode = 0;           // SIZE_MODE, for texts of sizes
  std::int32_t file_name_sort = 0;      // FILE_NAME

  // --- working state
  std::int64_t base_file_count = 0;
  int depth = 0;                 // the scan's current depth below the target root
  // The run's progress, counted by each of its threads; made when the listing starts.
  std::shared_ptr<RunProgress> progress;
  bool rows_existed = false;
  bool case_sensitive = false;   // the run-wide case flag, set per connected folder entry
  std::string recycle_prefix;    // "S-1-5-21" once set by the first scan
  RegexCache filter_regexes;     // compiled '^' file-name entries; cleared when a run starts
  RowStampFormatter stamps;      // the rows' time texts
  std::filesystem::path data_folder;
  std::filesystem::path log_folder;
  // Comparison folders an incremental delete left alone because the base listed nothing.
  int empty_base_guarded = 0;
  // Folders the scan could not list wholly (or entries it could not read), as full paths with
  // the reason: nothing at or below them was changed, and the run counts as failed.
  std::vector<std::string> unread_places;
  // Set at the very end of the run, when a batch waits for it.
  std::shared_ptr<CompletionEvent> completion;

  // Reads the stop flag.
  bool Stopped() const { return stop->load(std::memory_order_relaxed) != 0; }
  void RequestStop() { stop->store(1, std::memory_order_relaxed); }
};

}  // namespace kovalt
