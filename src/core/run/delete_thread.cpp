#include "core/run/delete_thread.h"

#include <string>
#include <vector>

#include "core/compare/result_list.h"
#include "core/compare/row_outcome.h"
#include "core/compare/row_texts.h"
#include "core/log/log_header.h"
#include "core/log/run_log.h"
#include "core/run/file_transfer.h"
#include "core/run/listing_run.h"
#include "core/run/pending_folders.h"
#include "core/run/remove_target_entry.h"
#include "core/run/run_front_end.h"
#include "core/scan/scan_address.h"
#include "core/scan/scan_map.h"

namespace kovalt {

namespace {

inline constexpr int kScanShare = 50;
inline constexpr std::string_view kNotInBase = "基準フォルダには存在していません。";

std::string Format(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

class Deleter {
 public:
  explicit Deleter(CSyncParam& p) : p_(p) {}

  // DeleteEntry: fills the row and the log line of a delete target and, in an executing run,
  // removes it. Returns the outcome, or -1 for a folder met in the file pass of an executing
  // run (it is removed in the folder pass).
  int DeleteEntry(int pass, int m, const CGather& entry, CResultRow& row) {
    const std::string comp_folder(FolderOfSearchAddress(p_.folders[m].address));
    const std::string base_folder(FolderOfSearchAddress(p_.folders[0].address));
    row.relative_path = entry.relative_path;
    row.comp_stamp = p_.stamps.Format(entry.time);
    row.base_stamp = p_.stamps.Format(0);
    row.comp_size = entry.size;
    row.folder_letter = FolderLetter(m);
    row.base_kind = 0;
    row.comp_kind = entry.kind;
    row.folder_flag = entry.folder;
    row.result_text = kNotInBase;
    row.action_text = kActionDelete;
    row.action_code = kActionBit;
    std::string line = comp_folder + entry.relative_path + "[" +
                       std::string(row.comp_stamp.Text()) + "]は基準フォルダ" + base_folder +
                       "には存在していません。";
    if (p_.execute == 0) {
      LogLine(p_.log_text, line);
      return 0;
    }
    if (p_.compressed_backup != 0 && p_.backup != nullptr && entry.folder == 0) {
      std::string_view relative = entry.relative_path;
      if (!relative.empty() && relative.front() == kPathSeparator) relative.remove_prefix(1);
      p_.backup->BackupToCompressFile(base_folder, m, comp_folder, relative, p_);
    }
    int outcome;
    if (entry.folder != 0 && pass == 0) return -1;
    if (entry.folder != 0 && p_.confirm && p_.subfolder_delete_check && p_.front_end &&
        p_.front_end->Ask(Format(kSubfolderDeleteQuestion, entry.relative_path), "",
                          QuestionButtons::kYesNo, QuestionIcon::kQuestion) == Answer::kNo) {
      outcome = kOutcomeCodeCancelled;
    } else {
      outcome = RemoveTargetEntry(comp_folder, entry, p_);
    }
    ApplyDeleteOutcome(row, outcome);
    const std::string_view text = DeleteOutcomeText(outcome);
    if (outcome >= 0) LogLine(p_.log_text, line + std::string(text));
    if (p_.front_end) p_.front_end->ShowStatus(text);
    return outcome;
  }

 private:
  CSyncParam& p_;
};

}  // namespace

int DeleteThread(CSyncParam& p, FolderListing* handed) {
  RunFrontEnd* fe = p.front_end;
  // Archives whose format cannot drop entries are named before they are listed.
  auto warn_archive = [&](std::size_t i, int kind) {
    if (i > 0 && (kind & 0x20) != 0 && fe) {
      fe->Ask(kCabDeleteWarning, kCabDeleteWarningTitle, QuestionButtons::kOk,
              QuestionIcon::kInformation);
    }
  };
  FolderListing own_listing;
  FolderListing& listing = handed != nullptr ? *handed : own_listing;
  if (!BeginListingRun(p, kScanShare, listing, warn_archive)) return 1;
  const std::vector<ScanMap>& maps = listing.maps;
  const std::size_t n = maps.size();
  CKovaltDoc& doc = *p.doc;

  std::int64_t total = 0;
  for (std::size_t m = 1; m < n && !p.Stopped(); ++m) total += static_cast<std::int64_t>(maps[m].Size());
  const int span = 100 - p.progress_position;

  LogDeleteStart(p);

  Deleter deleter(p);
  std::vector<PendingFolder> pending_folders;
  const ScanMap& base_map = maps[0];
  std::int64_t visited = 0;
  int shown_progress = -1;
  CGather entry;
  for (std::size_t m = 1; m < n && !p.Stopped(); ++m) {
    const ScanMap& comp_map = maps[m];
    // A base that lists nothing (an unmounted drive, an emptied or unreadable folder) would
    // make every backup a delete target: an incremental delete leaves the folder alone.
    if (p.execute != 0 && base_map.Empty() && !comp_map.Empty()) {
      std::string text(kEmptyBaseRefusal);
      text.replace(text.find("%c"), 2, 1, FolderLetter(static_cast<int>(m)));
      LogLine(p.log_text, text);
      if (fe) fe->ShowStatus(text, 1);
      ++p.empty_base_guarded;
      visited += static_cast<std::int64_t>(comp_map.Size());
      continue;
    }
    for (ScanMap::Position pos = 0; pos < comp_map.Size() && !p.Stopped(); ++pos) {
      comp_map.Load(pos, entry);
      // What lies in a base folder the scan could not read is unknown, not absent.
      if (base_map.Find(entry, p.case_sensitive) == ScanMap::kNotFound &&
          !base_map.IsUnread(entry.relative_path, p.case_sensitive)) {
        CResultRow row;
        const int result = deleter.DeleteEntry(0, static_cast<int>(m), entry, row);
        if (result == -1 && p.execute != 0 && entry.folder != 0) {
          InsertPendingFolder(pending_folders, {static_cast<int>(m), entry});
        } else {
          const std::size_t index = RegisterRow(doc, std::move(row), p.rows_existed);
          if (p.execute != 0 && p.pending_rows && fe) {
            fe->SendRunResult(index, p.pending_rows->Append(index));
          }
        }
      }
      ++visited;
      const int position = static_cast<int>(visited * span / total) + kScanShare;
      if (fe && position != shown_progress) {
        fe->SetProgress(position);
        shown_progress = position;
      }
    }
  }

  if (p.execute != 0) {
    for (const PendingFolder& folder : pending_folders) {
      if (p.Stopped()) break;
      CResultRow row;
      deleter.DeleteEntry(1, folder.folder_number, folder.entry, row);
      const std::size_t index = RegisterRow(doc, std::move(row), p.rows_existed);
      if (p.pending_rows && fe) fe->PostRunResult(index, p.pending_rows->Append(index));
    }
  }
  FinishListingRun(p, visited,
                   {.log_nothing_processed = false,
                    .show_file_count = false,
                    .date_group_needs_create_log = true});
  return 0;
}

}  // namespace kovalt
