/*
 * Builds the result row and the log line of one entry that comparison folder m holds and the base
 * folder lacks, and, in an executing run, removes it. A checking run stops after logging. An
 * executing run backs a file up to the compressed archive first when that is on. For a folder it
 * may first ask the user. It then removes the entry, logs the outcome with the back end's reason
 * when removal failed, and shows the outcome as status.
 */
#include "core/run/delete_entry.h"

#include <optional>
#include <string>

#include "core/base/path_join.h"
#include "core/log/log_path.h"
#include "core/param/file_transfer.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/run_question.h"
#include "core/rows/row_outcome.h"
#include "core/rows/row_texts.h"
#include "core/run/delete_thread.h"
#include "core/run/remove_target_entry.h"
#include "core/scan/scan_address.h"

namespace kovalt {

// Only the first "%s" is replaced, and a pattern without one comes back unchanged: ("Delete %s?",
// "a/b") gives "Delete a/b?".
std::string FormatWithValue(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::string RemovalReasonText(TargetError error, std::string_view relative_path) {
  // A reason naming the entry itself (compared without its leading separator) loses its path, so
  // only a folder on the way is named in the text.
  if (error.path == WithoutLeadingSeparator(relative_path)) error.path.clear();
  return error.Describe();
}

int Deleter::DeleteEntry(int pass, int m, const CGather& entry, CResultRow& row) {
  const std::string comp_folder(FolderOfSearchAddress(p_.folders[m].address));
  const std::string base_folder(FolderOfSearchAddress(p_.folders[0].address));
  row.relative_path = PathOfRecord(entry);
  // The row is filled before the execute check, so a checking run lists the entry too; the base
  // side gets the stamp of time 0.
  row.comp_stamp = p_.stamps.Format(entry.time);
  row.comp_time = entry.time;
  row.base_stamp = p_.stamps.Format(0);
  row.comp_size = entry.size;
  row.folder_letter = FolderLetter(m);
  row.base_kind = 0;
  row.comp_kind = entry.kind;
  row.folder_flag = entry.folder;
  row.result_text = kResultNotInBase;
  row.action_text = kActionDelete;
  row.action_code = kActionBit;
  const std::string shown_path = LogPath(p_.folders[m].address, entry.relative_path);
  std::string line = shown_path + "[" + std::string(row.comp_stamp.Text()) + "]は基準フォルダ" +
                     LogFolder(p_.folders[0].address) + "には存在していません。";
  if (p_.execute == 0) {
    LogLine(p_.log_text, line);
    return 0;
  }
  // The backup happens for files only, and before the removal is attempted.
  if (p_.compressed_backup != 0 && p_.backup != nullptr && entry.folder == 0) {
    p_.backup->BackupToCompressFile(base_folder, m, comp_folder,
                                    WithoutLeadingSeparator(entry.relative_path), p_);
  }
  OutcomeCode outcome;
  std::optional<TargetError> reason;
  // In the file pass a folder is left untouched with no outcome applied; the caller keeps it for
  // the folder pass.
  if (entry.folder != 0 && pass == 0) return kOutcomeCodeSkipped;
  // A No answer cancels the folder's removal; without a front end, or with confirm or the
  // subfolder check off, no question is asked and removal goes ahead.
  if (entry.folder != 0 && p_.confirm && p_.subfolder_delete_check && p_.front_end &&
      AskInRun(p_, FormatWithValue(kSubfolderDeleteQuestion, shown_path), "",
               QuestionButtons::kYesNo, QuestionIcon::kQuestion) == Answer::kNo) {
    outcome = kOutcomeCodeCancelled;
  } else {
    outcome = static_cast<OutcomeCode>(RemoveTargetEntry(comp_folder, m, entry, p_, &reason));
  }
  ApplyDeleteOutcome(row, outcome);
  const std::string_view text = DeleteOutcomeText(outcome);
  // Only outcomes from kOutcomeCodeFailed upward reach the log, and a reason is appended only to a
  // plain failure that produced one.
  if (outcome >= kOutcomeCodeFailed) {
    line += text;
    if (outcome == kOutcomeCodeFailed && reason) {
      line += ' ';
      line += RemovalReasonText(*std::move(reason), entry.relative_path);
    }
    LogLine(p_.log_text, line);
  }
  if (p_.front_end) p_.front_end->ShowStatus(text);
  return outcome;
}

}  // namespace kovalt
