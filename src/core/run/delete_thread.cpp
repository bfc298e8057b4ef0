#include "core/run/delete_thread.h"

#include <atomic>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/base/path_join.h"
#include "core/log/log_header.h"
#include "core/log/log_path.h"
#include "core/param/file_transfer.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/run_question.h"
#include "core/rows/row_outcome.h"
#include "core/rows/row_texts.h"
#include "core/run/helper_front_end.h"
#include "core/run/listing_run.h"
#include "core/run/pending_folders.h"
#include "core/run/delete_entry.h"
#include "core/scan/scan_address.h"
#include "core/scan/scan_map.h"
#include "core/syncset/result_list.h"

namespace kovalt {

namespace {

// Below this many entries in a comparison folder a second thread costs more than it saves.
inline constexpr std::size_t kSplitMinimum = 8192;

// What the file pass found in a stretch of one comparison folder's entries: the rows of files
// (and of folders in a check), and the folders an executing run removes afterwards.
struct FilePassFinds {
  std::vector<CResultRow> rows;
  std::vector<PendingFolder> folders;
};

// The file pass over the entries [first, last) of comparison folder m: every entry the base
// lacks is handed to the deleter; emit_row(row) receives the rows in order, emit_folder(folder)
// the folders left for the folder pass. after_entry runs after every entry.
template <typename EmitRow, typename EmitFolder, typename AfterEntry>
void FilePass(CSyncParam& p, Deleter& deleter, const ScanMap& base_map, const ScanMap& comp_map,
              int m, ScanMap::Position first, ScanMap::Position last, EmitRow&& emit_row,
              EmitFolder&& emit_folder, AfterEntry&& after_entry) {
  CGather entry;
  for (ScanMap::Position pos = first; pos < last && !p.Stopped(); ++pos) {
    comp_map.Load(pos, entry);
    // What lies in a base folder the scan could not read is unknown, not absent.
    if (base_map.Find(entry, p.case_sensitive) == ScanMap::kNotFound &&
        !base_map.IsUnread(entry.relative_path, p.case_sensitive)) {
      CResultRow row;
      const int result = deleter.DeleteEntry(0, m, entry, row);
      if (result == kOutcomeCodeDone && p.progress) p.progress->Changed();
      if (result == kOutcomeCodeSkipped && p.execute != 0 && entry.folder != 0) {
        emit_folder(PendingFolder{m, entry, 0, {}});
      } else {
        emit_row(std::move(row));
      }
    }
    after_entry();
  }
}

// Whether the file pass over a comparison folder may run on two threads: enough entries, a
// second core, and no backup archive (it has one writer).
bool MaySplitFilePass(const CSyncParam& p, const ScanMap& comp_map, int m, int kind) {
  if (comp_map.Size() < kSplitMinimum || std::thread::hardware_concurrency() < 2) return false;
  if (p.execute == 0) return true;
  return p.compressed_backup == 0 && IsFolderKind(kind) && TakesParallelParts(p, m);
}

}  // namespace

int DeleteThread(CSyncParam& p, FolderListing* handed) {
  RunFrontEnd* fe = p.front_end;
  // Archives whose format cannot drop entries are named before they are listed.
  auto warn_archive = [&](std::size_t i, int kind) {
    if (i > 0 && (IsCabKind(kind) || IsZipKind(kind)) && fe) {
      AskInRun(p, kCabDeleteWarning, kCabDeleteWarningTitle, QuestionButtons::kOk,
               QuestionIcon::kInformation);
    }
  };
  FolderListing own_listing;
  FolderListing& listing = handed != nullptr ? *handed : own_listing;
  if (!BeginListingRun(p, /*delete_run=*/true, listing, warn_archive)) return 1;
  const std::vector<ScanMap>& maps = listing.maps;
  const std::size_t n = maps.size();
  CKovaltDoc& doc = *p.doc;
  // After a synchronise that began with an empty list, every row names a base entry, and this
  // run's rows name entries the base lacks: no key can meet, so rows are added without looking
  // them up among the existing ones.
  const bool rows_may_meet =
      p.rows_existed && !(handed != nullptr && listing.list_holds_its_rows_only);

  std::int64_t total = 0;
  for (std::size_t m = 1; m < n && !p.Stopped(); ++m) total += static_cast<std::int64_t>(maps[m].Size());
  if (p.progress) p.progress->BeginWork(total);

  LogDeleteStart(p);

  Deleter deleter(p);
  std::vector<PendingFolder> pending_folders;
  const ScanMap& base_map = maps[0];
  std::int64_t visited = 0;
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
      if (p.progress) p.progress->Paired(static_cast<std::int64_t>(comp_map.Size()), 0);
      continue;
    }
    const auto register_row = [&](CResultRow&& row) {
      const std::size_t index = RegisterRow(doc, std::move(row), rows_may_meet);
      if (p.execute != 0 && p.pending_rows && fe) {
        fe->SendRunResult(index, p.pending_rows->Append(index));
      }
    };
    const auto keep_folder = [&](PendingFolder&& folder) {
      InsertPendingFolder(pending_folders, std::move(folder));
    };
    std::atomic<std::int64_t> helper_visited{0};
    const auto count_entry = [&] {
      ++visited;
      if (p.progress) p.progress->Paired(1, 0);
    };
    const auto size = static_cast<ScanMap::Position>(comp_map.Size());
    ScanMap::Position middle = size;
    // The second half of a large folder's entries goes to a helper thread with its own
    // context; its rows, folders and log lines follow the first half's, in order.
    CSyncParam helper_param;
    HelperFrontEnd helper_front_end(fe);
    FilePassFinds helper_finds;
    std::thread helper;
    if (MaySplitFilePass(p, comp_map, static_cast<int>(m), listing.kinds[m])) {
      helper_param = p;
      helper_param.front_end = &helper_front_end;
      helper_param.backup = nullptr;
      helper_param.log_text.clear();
      try {
        helper = std::thread([&, m] {
          Deleter helper_deleter(helper_param);
          FilePass(
              helper_param, helper_deleter, base_map, comp_map, static_cast<int>(m), size / 2,
              size, [&](CResultRow&& row) { helper_finds.rows.push_back(std::move(row)); },
              [&](PendingFolder&& folder) { helper_finds.folders.push_back(std::move(folder)); },
              [&] {
                helper_visited.fetch_add(1, std::memory_order_relaxed);
                if (helper_param.progress) helper_param.progress->Paired(1, 0);
              });
        });
        middle = size / 2;
      } catch (const std::system_error&) {
        // One thread does it all.
      }
    }
    FilePass(p, deleter, base_map, comp_map, static_cast<int>(m), 0, middle, register_row,
             keep_folder, count_entry);
    if (helper.joinable()) {
      helper.join();
      visited += helper_visited.load();
      for (CResultRow& row : helper_finds.rows) register_row(std::move(row));
      for (PendingFolder& folder : helper_finds.folders) keep_folder(std::move(folder));
      p.log_text += helper_param.log_text;
    }
  }

  if (p.execute != 0) {
    for (const PendingFolder& folder : pending_folders) {
      if (p.Stopped()) break;
      CResultRow row;
      deleter.DeleteEntry(1, folder.folder_number, folder.entry, row);
      const std::size_t index = RegisterRow(doc, std::move(row), rows_may_meet);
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
