/*
 * Carries out a result list on the calling thread. For each listed row it looks both entries up
 * again, acts only when they are still as recorded, and either copies the base entry over the
 * comparison entry or removes the comparison entry. ListSync holds the state shared across rows:
 * Row handles one row, and Finish writes it back, logs it and posts it to the front end. In a
 * delete list, folders are held back and removed by FolderPass after all files. The thread then
 * applies folder finishes, closes the targets and writes the log.
 */
#include "core/run/list_sync_thread.h"

#include <optional>
#include <string>
#include <vector>

#include "core/archive/own_archives.h"
#include "core/base/path_join.h"
#include "core/log/log_path.h"
#include "core/log/log_settings.h"
#include "core/param/file_transfer.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/run_question.h"
#include "core/rows/row_outcome.h"
#include "core/run/apply_folder_finishes.h"
#include "core/run/delete_entry.h"
#include "core/run/delete_thread.h"
#include "core/run/list_entry_lookup.h"
#include "core/run/list_row_check.h"
#include "core/run/list_run_frame.h"
#include "core/run/listing_run.h"
#include "core/run/local_transfer.h"
#include "core/run/pending_folders.h"
#include "core/run/remove_target_entry.h"
#include "core/run/target_transfer.h"
#include "core/scan/own_temp_names.h"
#include "core/target/search_address.h"

namespace kovalt {
namespace {

constexpr char kMsgAnd[] = "と";                               // message 172
constexpr char kMsgSameNamedFile[] = "の同名のファイル";       // message 173
constexpr char kMsgTopic[] = "は";                             // message 176
constexpr char kMsgAt[] = "では";                              // message 177
constexpr char kMsgAtComparison[] = "は比較先";                // message 167
constexpr char kMsgDoesNotExist[] = "には存在していません。";  // message 168
constexpr char kMsgBaseFolder[] = "基準フォルダ";              // message 196

inline constexpr std::string_view kOwnPlaceLog =
    "List row names this run's own archive or temporary file, not touched: ";

// True when a component of path, or path itself, is one of the run's own places at a folder
// entry: the backup archive and its companions, or one of Kovalt's temporary names. Listings
// leave them out; a list made under other backup settings, or edited, may still name them.
bool NamesOwnPlace(std::string_view path, bool is_folder, ScanExclusions& exclusions) {
  // The leading separator is dropped. For "a/b/c", "a" is tested in folder "", "b" in
  // separator+"a", and "c" in separator+"a"+separator+"b".
  path = WithoutLeadingSeparator(path);
  std::string folder;
  while (!path.empty()) {
    const std::size_t slash = path.find(kPathSeparator);
    const std::string_view name = path.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    // Only the last component takes the row's folder flag, since every component before it is a
    // folder.
    if (IsOwnTempName(name) || exclusions.Excludes(folder, name, last ? is_folder : true)) {
      return true;
    }
    if (last) break;
    folder.append(1, kPathSeparator).append(name);
    path.remove_prefix(slash + 1);
  }
  return false;
}

class ListSync {
 public:
  ListSync(CSyncParam& p, const std::vector<int>& kinds)
      : p_(p), kinds_(kinds), own_places_(OwnArchiveExclusions(p)) {}

  void Row(std::size_t row_index);
  void FolderPass();

 private:
  std::string LogLineOf(const CResultRow& row, int m) const;
  bool Checked(CResultRow& row, int m, CGather& base, CGather& comp, std::string& line);
  void Update(CResultRow& row, int m, const CGather& base, CGather& comp);
  void Remove(CResultRow& row, int m, const CGather& comp, std::string& reason_text);
  void Finish(std::size_t row_index, CResultRow& row, const std::string& line,
              std::string_view shown);

  CSyncParam& p_;
  const std::vector<int>& kinds_;
  // Folders of a delete list waiting for FolderPass, kept in the order InsertPendingFolder gives
  // them.
  std::vector<PendingFolder> folders_;
  // Indexed by folder entry: Row reads entry 0 and entry m.
  std::vector<ScanExclusions> own_places_;
};

// Builds a row's log line as the compare described it: the base path and stamp, then either where
// the entry is missing or the comparison file's stamp with the result text. The outcome is
// appended later.
std::string ListSync::LogLineOf(const CResultRow& row, int m) const {
  const std::string& base_address = p_.folders[0].address;
  const std::string& comp_address = p_.folders[static_cast<std::size_t>(m)].address;
  std::string line = LogPath(base_address, row.relative_path.String());
  line.append("[").append(row.base_stamp.Text()).append("]");
  // For a missing row the side named depends on the list: a delete list's entry lacks a base, an
  // update list's entry lacks a comparison copy.
  if ((row.action_code & kCodeMissing) != 0) {
    if (p_.list_kind == kListDelete) {
      line.append(kMsgTopic).append(kMsgBaseFolder).append(LogFolder(base_address));
    } else {
      line.append(kMsgAtComparison).append(LogFolder(comp_address));
    }
    line.append(kMsgDoesNotExist);
  } else {
    line.append(kMsgAnd)
        .append(LogFolder(comp_address))
        .append(kMsgSameNamedFile)
        .append("[")
        .append(row.comp_stamp.Text())
        .append("]")
        .append(kMsgAt)
        .append(row.result_text.View());
  }
  return line;
}

// Looks both entries up again and decides whether the row may act. Returns false when the row
// is not carried out; a changed or unreadable entry has then been reported in the row.
bool ListSync::Checked(CResultRow& row, int m, CGather& base, CGather& comp, std::string& line) {
  const std::string path = row.relative_path.String();
  // The comparison entry is looked up only after the base look-up succeeded; an error from either
  // fails the row.
  std::optional<TargetError> error =
      LookUpListEntry(p_, 0, path, static_cast<std::uint16_t>(kinds_[0]), base);
  if (!error) {
    error = LookUpListEntry(p_, m, path, static_cast<std::uint16_t>(kinds_[m]), comp);
  }
  if (error) {
    // Only the low four bits of the code are kept before the failure outcome is applied.
    row.action_code &= 0x0Fu;
    if (p_.list_kind == kListDelete) {
      ApplyDeleteOutcome(row, kOutcomeCodeFailed);
    } else {
      ApplyCopyOutcome(row, kOutcomeCodeFailed);
    }
    line.append(row.action_text.View()).append(" ").append(error->Describe());
    return false;
  }
  const ListRowCheck check = CheckListRow(row, p_.list_kind, base, comp,
                                          TimePrecisionOfEntry(p_, m, kinds_[m]), p_.stamps);
  if (check.state == ListRowState::kAsListed) return true;
  // An already done row is neither logged nor written back. The cleared line tells Row not to call
  // Finish, so the stored row keeps its state.
  if (check.state == ListRowState::kAlreadyDone) {
    line.clear();
    return false;
  }
  // A changed row keeps its low bits and is marked skipped with its own text. The differences go
  // into a separate log line.
  row.action_code = (row.action_code & 0x0Fu) | kOutcomeSkipped;
  row.action_text = kActionChangedSinceCompare;
  LogLine(p_.log_text, std::string(kListEntryChangedLog) +
                           LogPath(p_.folders[static_cast<std::size_t>(m)].address, path) + " (" +
                           check.changed + ")");
  line.append(kActionChangedSinceCompare);
  return false;
}

void ListSync::Update(CResultRow& row, int m, const CGather& base, CGather& comp) {
  // overwrite is read before comp may be replaced below, so it still tells whether a comparison
  // entry existed.
  const int overwrite = comp.present != 0 ? 1 : 0;
  const std::string base_folder(FolderOfSearchAddress(p_.folders[0].address));
  const std::string comp_folder(
      FolderOfSearchAddress(p_.folders[static_cast<std::size_t>(m)].address));
  // Only an existing comparison file is saved into the compressed archive, and only before the
  // transfer touches it.
  if (overwrite != 0 && p_.compressed_backup != 0 && p_.backup != nullptr && comp.folder == 0) {
    p_.backup->BackupToCompressFile(base_folder, m, comp_folder,
                                    WithoutLeadingSeparator(comp.relative_path), p_);
  }
  if (comp.present == 0) {
    // A missing entry's record stands for the base entry at the comparison folder.
    const std::uint16_t kind = comp.kind;
    comp = base;
    comp.size = 0;
    comp.kind = kind;
    comp.present = 0;
  }
  // comp carries folder entry m even when it was copied from the base record.
  comp.folder_index = m;
  OutcomeCode outcome = kOutcomeCodeFailed;
  // Without a transfer the row counts as failed.
  if (p_.transfer != nullptr) {
    outcome = static_cast<OutcomeCode>(
        p_.transfer->TransferFile(base_folder, comp_folder, base, comp, overwrite, p_));
  }
  // comp_size is read from comp after TransferFile; for a missing entry its size was set to 0
  // above.
  row.comp_size = comp.size;
  ApplyCopyOutcome(row, outcome);
}

void ListSync::Remove(CResultRow& row, int m, const CGather& comp, std::string& reason_text) {
  const std::string base_folder(FolderOfSearchAddress(p_.folders[0].address));
  const std::string comp_folder(
      FolderOfSearchAddress(p_.folders[static_cast<std::size_t>(m)].address));
  if (p_.compressed_backup != 0 && p_.backup != nullptr && comp.folder == 0) {
    p_.backup->BackupToCompressFile(base_folder, m, comp_folder,
                                    WithoutLeadingSeparator(comp.relative_path), p_);
  }
  std::optional<TargetError> reason;
  const auto outcome =
      static_cast<OutcomeCode>(RemoveTargetEntry(comp_folder, m, comp, p_, &reason));
  ApplyDeleteOutcome(row, outcome);
  // Only a removed entry clears the recorded size. A failure hands its reason back through
  // reason_text for the log line.
  if (outcome == kOutcomeCodeDone) row.comp_size = 0;
  if (outcome == kOutcomeCodeFailed && reason) {
    reason_text = " " + RemovalReasonText(*std::move(reason), comp.relative_path);
  }
}

void ListSync::Finish(std::size_t row_index, CResultRow& row, const std::string& line,
                      std::string_view shown) {
  // The stored row keeps its own list position and array index; everything else comes from the row
  // just worked.
  CResultRow& stored = p_.doc->rows[row_index];
  row.list_position = stored.list_position;
  row.array_index = stored.array_index;
  stored = std::move(row);
  if (!line.empty()) LogLine(p_.log_text, line);
  if (p_.pending_rows != nullptr && p_.front_end != nullptr) {
    // The row is posted only when there is a pending-row queue and a front end; Append's result
    // goes with the row index.
    p_.front_end->PostRunResult(row_index, p_.pending_rows->Append(row_index));
  }
  if (p_.front_end != nullptr) p_.front_end->ShowStatus(shown);
}

void ListSync::Row(std::size_t row_index) {
  CResultRow row = p_.doc->rows[row_index];
  // A row acts only when its action bit is set and its outcome is not already done, so rows
  // finished earlier are not repeated.
  const bool acts = (row.action_code & kActionBit) != 0 && (row.action_code & kOutcomeDone) == 0;
  const int m = FolderEntryOfRow(row, p_.folders.size());
  if (!acts) {
    // Rows that do not act are never written back, but they are logged when the log settings ask
    // for every compared file.
    if (m != 0 && LogEveryComparedFile(p_.log_settings)) {
      LogLine(p_.log_text, LogLineOf(row, m));
    }
    return;
  }
  // kinds_ holds 0 or less for an entry that was not connected.
  if (m == 0 || kinds_[static_cast<std::size_t>(m)] <= 0) {
    // A row of a folder entry the run does not have (unchecked, or a list saved with more
    // folders than the set now has) is left alone.
    row.action_code = (row.action_code & 0x0Fu);
    ApplyCopyOutcome(row, kOutcomeCodeSkipped);
    const std::string reason =
        m == 0 ? "no such comparison folder" : "comparison folder not checked";
    Finish(row_index, row,
           "List row skipped, " + reason + " (" + std::string(1, row.folder_letter) +
               "): " + row.relative_path.String(),
           row.action_text.View());
    return;
  }
  const std::string path = row.relative_path.String();
  // The path is refused when it names the run's own places at either the base entry or the
  // comparison entry.
  const bool own_place =
      NamesOwnPlace(path, row.folder_flag != 0, own_places_[0]) ||
      NamesOwnPlace(path, row.folder_flag != 0, own_places_[static_cast<std::size_t>(m)]);
  if (own_place) {
    row.action_code &= 0x0Fu;
    ApplyCopyOutcome(row, kOutcomeCodeSkipped);
    Finish(
        row_index, row,
        std::string(kOwnPlaceLog) + LogPath(p_.folders[static_cast<std::size_t>(m)].address, path),
        row.action_text.View());
    return;
  }
  std::string line = LogLineOf(row, m);
  CGather base;
  CGather comp;
  if (!Checked(row, m, base, comp, line)) {
    if (!line.empty()) Finish(row_index, row, line, row.action_text.View());
    return;
  }
  // From here the row acts, and its old outcome bits are cleared.
  row.action_code &= 0x0Fu;
  if (p_.list_kind == kListDelete && comp.folder != 0) {
    // Folders go after the files, deepest first.
    ApplyDeleteOutcome(row, kOutcomeCodeSkipped);
    // The row is written back as skipped now and gets its final outcome in FolderPass, where its
    // log line is completed.
    InsertPendingFolder(folders_, PendingFolder{m, comp, row_index, line});
    // An empty line keeps Finish from logging the row before FolderPass does.
    Finish(row_index, row, "", row.action_text.View());
    return;
  }
  std::string reason;
  if (p_.list_kind == kListDelete) {
    Remove(row, m, comp, reason);
  } else {
    Update(row, m, base, comp);
  }
  const std::string shown(row.action_text.View());
  line.append(shown).append(reason);
  Finish(row_index, row, line, shown);
}

void ListSync::FolderPass() {
  for (const PendingFolder& folder : folders_) {
    // A stop leaves the remaining folders with the skipped outcome they were given.
    if (p_.Stopped()) break;
    CResultRow row = p_.doc->rows[folder.list_row];
    std::string line = folder.log_line;
    const int m = folder.folder_number;
    const std::string comp_folder(
        FolderOfSearchAddress(p_.folders[static_cast<std::size_t>(m)].address));
    const std::string shown_path =
        LogPath(p_.folders[static_cast<std::size_t>(m)].address, folder.entry.relative_path);
    row.action_code &= 0x0Fu;
    OutcomeCode outcome;
    std::optional<TargetError> reason;
    // With confirmation on, each folder is asked in turn. No cancels only that folder.
    if (p_.confirm && p_.subfolder_delete_check && p_.front_end != nullptr &&
        AskInRun(p_, FormatWithValue(kSubfolderDeleteQuestion, shown_path), "",
                 QuestionButtons::kYesNo, QuestionIcon::kQuestion) == Answer::kNo) {
      outcome = kOutcomeCodeCancelled;
    } else {
      outcome =
          static_cast<OutcomeCode>(RemoveTargetEntry(comp_folder, m, folder.entry, p_, &reason));
    }
    ApplyDeleteOutcome(row, outcome);
    const std::string shown(row.action_text.View());
    line.append(shown);
    if (outcome == kOutcomeCodeFailed && reason) {
      line.append(" ").append(RemovalReasonText(*std::move(reason), folder.entry.relative_path));
    }
    Finish(folder.list_row, row, line, shown);
  }
}

}  // namespace

int ListSyncThread(CSyncParam& p) {
  // The stop flag is cleared before BeginListRun, so a stop left from an earlier run cannot make
  // this one give up.
  p.stop->store(0);
  std::vector<int> kinds;
  if (!BeginListRun(p, /*sync_run=*/true, kinds)) {
    EndListRun(p);
    return 1;
  }
  // Copies go to local folders and share paths; entries reached only through their targets
  // get their copies from the targets' transfer.
  LocalTransfer local_transfer;
  // The local transfer lives in this stack frame, so p.transfer is reset below before the function
  // returns.
  if (p.transfer == nullptr) p.transfer = &local_transfer;
  FileTransfer* const given = p.transfer;
  TargetTransfer target_transfer(given);
  // If any connected target is reached only through itself, every copy of the run goes through
  // target_transfer, which wraps the given transfer.
  for (const ConnectedTarget& t : p.targets) {
    if (t.target && t.through_target) p.transfer = &target_transfer;
  }

  const std::vector<ListItem> items = ItemsOfListRun(p);
  ListSync sync(p, kinds);
  std::size_t done = 0;
  // last_item is the list position of the last row handled, not a count. With selected items 3 and
  // 7 handled, the status shows 8.
  std::size_t last_item = 0;
  for (const ListItem& item : items) {
    if (p.Stopped()) break;
    sync.Row(item.row);
    last_item = item.item;
    ShowListProgress(p, ++done, items.size());
  }
  if (p.list_kind == kListDelete) sync.FolderPass();

  // Folders get their times (and bits) once everything inside them is written.
  std::vector<FolderFinish> finishes = p.transfer->TakeFolderFinishes();
  // The given transfer is restored, or the pointer cleared when it was the local one, before
  // local_transfer goes out of scope.
  p.transfer = given == &local_transfer ? nullptr : given;
  ApplyFolderFinishes(std::move(finishes), p);
  FinishTargets(p);
  WriteLogAndReleaseArchives(p, p.create_log != 0 && p.backup_method == 1);
  p.idle->store(1);
  if (p.front_end != nullptr) {
    p.front_end->SetProgress(0);
    // An empty item list shows 0 rather than last_item + 1.
    const std::size_t shown = items.empty() ? 0 : last_item + 1;
    p.front_end->ShowStatus(std::to_string(shown) + " executed.");
  }
  EndListRun(p);
  return 0;
}

}  // namespace kovalt
