#include "core/run/listing_run.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/archive/archive_place_check.h"
#include "core/archive/backup_driver.h"
#include "core/log/log_file.h"
#include "core/log/log_texts.h"
#include "core/param/file_transfer.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/run_question.h"
#include "core/run/scan_phase.h"
#include "core/run/unread_rows.h"
#include "core/syncset/result_sort.h"

namespace kovalt {

namespace {

inline constexpr std::string_view kCollecting = "データ収集中";

// Takes over a listing an earlier run of the same folders made.
bool AdoptListing(CSyncParam& p, FolderListing& listing,
                  const std::function<void(std::size_t, int)>& before_scan) {
  const std::size_t n = p.folders.size();
  if (listing.maps.size() != n || listing.kinds.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    p.folders[i].target_kind = listing.kinds[i];
    if (listing.kinds[i] != 0 && before_scan) before_scan(i, listing.kinds[i]);
  }
  p.case_sensitive = listing.case_sensitive;
  p.base_file_count = listing.base_file_count;
  p.roots = listing.roots;
  p.targets = listing.targets;
  listing.handed_over = false;
  return true;
}

}  // namespace

bool BeginListingRun(CSyncParam& p, bool delete_run, FolderListing& listing,
                     const std::function<void(std::size_t, int)>& before_scan) {
  p.idle->store(0);
  const std::size_t n = p.folders.size();
  if (n == 0 || p.doc == nullptr) {
    p.idle->store(1);
    return false;
  }
  // Settings that would misplace the backup archive stop the run before anything is written.
  if (const std::string_view refusal = ArchivePlaceRefusal(p); !refusal.empty()) {
    LogLine(p.log_text, refusal);
    AskInRun(p, refusal, "", QuestionButtons::kOk, QuestionIcon::kStop);
    p.idle->store(1);
    return false;
  }
  if (p.front_end) {
    p.front_end->ShowStatus(kCollecting);
    p.front_end->SetProgress(0);
  }
  RunWork shape;
  shape.folders = static_cast<int>(n);
  shape.checked = static_cast<int>(
      std::count_if(p.folders.begin() + 1, p.folders.end(), [](const CChkString& f) { return f.check; }));
  shape.changes_files = p.execute != 0;
  shape.deletes = delete_run;
  p.progress = std::make_shared<RunProgress>(p.front_end, shape);
  p.base_file_count = 0;
  bool listed = false;
  if (listing.handed_over) {
    listed = AdoptListing(p, listing, before_scan);
  } else {
    listing.maps = std::vector<ScanMap>(n);
    listing.kinds.assign(n, 0);
    listed = ScanAllFolders(p, listing.maps, listing.kinds, before_scan);
    listing.case_sensitive = p.case_sensitive;
    listing.base_file_count = p.base_file_count;
    listing.roots = p.roots;
    listing.targets = p.targets;
  }
  if (!listed) {
    p.roots.reset();
    p.targets.clear();
    p.idle->store(1);
    return false;
  }
  // Old versions a killed run kept are saved before this run overwrites anything.
  if (p.execute != 0 && p.backup != nullptr) p.backup->AddKeptVersions(p);
  ReportUnreadPlaces(p, listing.maps);
  CKovaltDoc& doc = *p.doc;
  if (p.execute == 0) doc.rows.clear();
  doc.row_index.clear();
  p.rows_existed = !doc.rows.empty();
  return true;
}

void WriteLogAndReleaseArchives(CSyncParam& p, bool date_group) {
  std::filesystem::path log_file;
  if (date_group) {
    log_file = FinishDateGroupBackup(p).path;
  } else {
    WriteLogFileIfWanted(p, &log_file);
  }
  // The archive step follows the log file, which may go into the backup archive; what the
  // step says is added to the file it wrote.
  if (p.release_archives) {
    const std::size_t logged = p.log_text.size();
    p.release_archives(p);
    if (!log_file.empty() && p.log_text.size() > logged) {
      AppendToLogFile(log_file, std::string_view(p.log_text).substr(logged));
    }
  }
}

void FinishListingRun(CSyncParam& p, std::int64_t processed, ListingEnd end) {
  RunFrontEnd* fe = p.front_end;
  if (p.progress && !p.Stopped()) p.progress->Finish();
  if (fe) fe->SetProgress(100);
  if (end.log_nothing_processed && processed == 0) LogLine(p.log_text, kNothingProcessedLine);
  if (p.execute != 0) FinishTargets(p);

  // Backups grouped by run date keep the run's log inside the group; otherwise the log file
  // is written as usual.
  const bool date_group = p.backup_method == 1 && p.execute != 0 &&
                          (!end.date_group_needs_create_log || p.create_log != 0);
  WriteLogAndReleaseArchives(p, date_group);

  p.idle->store(1);
  if (p.execute == 0 || !p.rows_existed) {
    SortAfterRun(*p.doc, p.sort_after_run, p.sort_second_direction);
    if (fe) fe->PostRunEnd();
  }
  if (!p.Stopped() && fe) fe->SetProgress(0);
  // A run that met unread folders keeps their failure text in the status bar.
  if (end.show_file_count && fe && p.unread_places.empty()) {
    fe->ShowStatus(std::to_string(processed) + " File(s)");
  }
  // The roots stay open only while the run works on them.
  p.roots.reset();
  p.targets.clear();
  if (p.completion) p.completion->Set();
}

}  // namespace kovalt
