/*
 * Builds the result row for a base entry and its counterpart at one comparison folder, writes the
 * pair's log line and, in a run that executes, has the copy made and recorded. ComparePair resets
 * the row, fills the fields both cases share and starts the log line. It then hands off to
 * ComparePresent, which turns the CompareTimes verdict into texts and codes, or to CompareMissing,
 * which acts on the duplicate-copy option. Either one sends a copy through CopyAndRecord;
 * otherwise the line is logged only under the setting that logs every compared file.
 */
#include "core/compare/compare_pair.h"

#include <string>
#include <string_view>

#include "core/base/path_join.h"
#include "core/compare/compare_rules.h"
#include "core/log/log_path.h"
#include "core/log/log_settings.h"
#include "core/param/file_transfer.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"
#include "core/rows/pair_texts.h"
#include "core/rows/row_outcome.h"
#include "core/rows/row_texts.h"
#include "core/syncset/chk_string.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// Log-line pieces, appended in order around folder names, stamps and detail texts.
constexpr char kMsgAnd[] = "と";                                    // message 172
constexpr char kMsgSameNamedFile[] = "の同名のファイル";            // message 173
constexpr char kMsgTopic[] = "は";                                  // message 176
constexpr char kMsgHashErrorLog[] = "はSHA256ハッシュでエラー(OPEN)が発生しました。";  // 174
constexpr char kMsgFtpErrorLog[] = "はFTP使用できません。";         // message 175
constexpr char kMsgAt[] = "では";                                   // message 177
constexpr char kMsgAtComparison[] = "は比較先";                     // message 167
constexpr char kMsgDoesNotExist[] = "には存在していません。";       // message 168

// 0 gives the equal text, kSizeNotCompared gives nothing, and every other value gives the differ
// text.
std::string SizeVerdictText(int size_result) {
  if (size_result == 0) return kSizeEqual;
  if (size_result != kSizeNotCompared) return kSizeDiffer;
  return {};
}

// A hash result of 0 or 1 decides the detail on its own; otherwise the size state or the time
// difference picks a detail, and the size verdict is appended to it.
std::string DetailText(const ComparisonResults& results) {
  if (results.hash_result == 0) return kHashEqual;
  if (results.hash_result == 1) return kHashDiffer;
  std::string detail;
  // A size_result below -1 takes precedence over the times.
  if (results.size_result < -1) {
    detail = kCompareFailed;
  } else if (results.time_difference == 0) {
    detail = kSameStamp;
  } else if (results.time_difference < 0) {
    detail = kCompNewerDetail;
  } else {
    detail = kCompOlderDetail;
  }
  return detail + SizeVerdictText(results.size_result);
}

// An index outside param.folders yields a static empty string, so callers may keep the reference.
const std::string& FolderAddress(const CSyncParam& param, int index) {
  static const std::string kNone;
  if (index < 0 || static_cast<std::size_t>(index) >= param.folders.size()) return kNone;
  return param.folders[static_cast<std::size_t>(index)].address;
}

// Has the copy carried out and writes its outcome into the row, the log and the status bar.
int CopyAndRecord(const CGather& base, CGather& comp, int overwrite, std::string_view base_folder,
                  std::string_view comp_folder, CResultRow& row, std::string& log_line,
                  CSyncParam& param) {
  // Without a transfer object, the outcome stays failed.
  OutcomeCode outcome = kOutcomeCodeFailed;
  if (param.transfer) {
    outcome = static_cast<OutcomeCode>(
        param.transfer->TransferFile(base_folder, comp_folder, base, comp, overwrite, param));
  }
  // comp is passed to the transfer as mutable, so its size is read only afterwards.
  row.comp_size = comp.size;
  ApplyCopyOutcome(row, outcome);
  // A copy attempt writes the log line whatever the log setting.
  LogLine(param.log_text, log_line);
  if (param.front_end) param.front_end->ShowStatus(CopyOutcomeText(outcome));
  return outcome;
}

// Classifies a pair found at both folders.
int ComparePresent(int comp_index, const CGather& base, CGather& comp, CResultRow& row,
                   std::string& log_line, bool logged, CSyncParam& param) {
  const std::string& base_folder = FolderAddress(param, 0);
  const std::string& comp_folder = FolderAddress(param, comp_index);
  row.comp_stamp = param.stamps.Format(comp.time);
  row.comp_time = comp.time;
  ComparisonResults results;
  // CompareTimes fills results, which DetailText and the size verdicts below read.
  const int verdict = CompareTimes(base, comp, base_folder, comp_folder, param, results);
  const std::string detail = DetailText(results);

  // Adds the comparison-folder clause only when the line will be logged; with_time also adds the
  // comparison stamp in brackets.
  const auto same_named_file = [&](bool with_time) {
    if (!logged) return;
    log_line.append(kMsgAnd).append(LogFolder(comp_folder)).append(kMsgSameNamedFile);
    if (with_time) {
      log_line.append("[").append(row.comp_stamp.Text()).append("]").append(kMsgAt);
    } else {
      log_line.append(kMsgTopic);
    }
    log_line.append(detail);
  };

  switch (verdict) {
    case kVerdictSame:
      row.result_text = CutResult(detail);
      row.action_text = kActionNothing;
      row.action_code = kCodeSame;
      same_named_file(false);
      break;
    // Hash and FTP errors get action code 0 and no action text.
    case kVerdictHashError:
      row.result_text = kHashErrorText;
      row.action_code = 0;
      if (logged) log_line.append(kMsgHashErrorLog);
      break;
    case kVerdictFtpError:
      row.result_text = kFtpErrorText;
      row.action_code = 0;
      if (logged) log_line.append(kMsgFtpErrorLog);
      break;
    case kVerdictUpdate:
      // An update result mentions differing contents only when the hash step found them.
      row.result_text = VerdictText(kUpdateTarget, SizeVerdictText(results.size_result),
                                    results.hash_result == 1);
      row.action_text = kActionOverwrite;
      row.action_code = kActionBit;
      same_named_file(true);
      break;
    default:  // the comparison file is newer
      row.result_text =
          VerdictText(kCompIsNewer, SizeVerdictText(results.size_result), false);
      row.action_text = kActionNothing;
      row.action_code = kCodeCompNewer;
      same_named_file(true);
      break;
  }

  // Only an update is copied in an executing run; when compressed backup is on, the file about to
  // be overwritten is backed up first, except for cabinet kinds.
  if (param.execute != 0 && verdict == kVerdictUpdate) {
    if (param.compressed_backup != 0 && !IsCabKind(comp.kind) && param.backup) {
      const std::string_view relative_name = WithoutLeadingSeparator(comp.relative_path);
      param.backup->BackupToCompressFile(base_folder, comp_index, comp_folder, relative_name,
                                         param);
    }
    // Passes overwrite 1 because the comparison file exists.
    return CopyAndRecord(base, comp, 1, base_folder, comp_folder, row, log_line, param);
  }
  if (LogEveryComparedFile(param.log_settings)) LogLine(param.log_text, log_line);
  // An executing run that copies nothing returns 0; a checking run returns the verdict.
  return param.execute != 0 ? 0 : verdict;
}

// Handles an entry missing at the comparison folder.
int CompareMissing(int comp_index, const CGather& base, CGather& comp, CResultRow& row,
                   std::string& log_line, bool logged, CSyncParam& param) {
  const std::string& comp_folder = FolderAddress(param, comp_index);
  if (logged) {
    log_line.append(kMsgAtComparison).append(LogFolder(comp_folder)).append(kMsgDoesNotExist);
  }
  // The row's folder letter is followed by the missing text.
  row.result_text = std::string(1, row.folder_letter) + kMsgMissingAt;

  const bool duplicate_copy = (param.option_flags & kOptDuplicateCopy) != 0;
  if (duplicate_copy) {
    row.action_code = kCodeMissing | kActionBit;
    // A folder entry gets the create-folder action; for a file, the subfolders option picks
    // between the two copy texts.
    if (base.folder != 0) {
      row.action_text = kActionCreateFolder;
    } else if ((param.option_flags & kOptSubfolders) != 0) {
      row.action_text = kActionCopy;
    } else {
      row.action_text = kActionCopyNeedsFolder;
    }
  } else {
    row.action_code = kCodeMissing;
    row.action_text = kActionNothing;
  }

  if (param.execute != 0 && duplicate_copy) {
    // Passes overwrite 0 because nothing exists at the comparison folder.
    return CopyAndRecord(base, comp, 0, FolderAddress(param, 0), comp_folder, row, log_line,
                         param);
  }
  if (LogEveryComparedFile(param.log_settings)) LogLine(param.log_text, log_line);
  return 0;
}

}  // namespace

int ComparePair(int comp_index, const CGather& base, CGather& comp, CResultRow& row,
                CSyncParam& param) {
  // Reset first, so nothing from the previous pair stays in the row.
  row = CResultRow{};
  row.list_position = -1;
  row.base_time = base.time;
  row.base_stamp = param.stamps.Format(base.time);
  row.folder_letter = FolderLetter(comp_index);
  row.base_kind = base.kind;
  row.comp_kind = comp.kind;
  row.folder_flag = base.folder;
  // An FTP side shows the server's spelling of the name.
  row.relative_path = PathOfRecord(IsFtpKind(comp.kind) ? comp : base);
  row.base_size = base.size;
  row.comp_size = comp.size;
  // CompareTimes and CompareHashes reach the comparison folder's roots and targets through
  // comp.folder_index, so it must be set before either runs.
  comp.folder_index = comp_index;

  // The pair's log line is made only when it will be written: by a copy, or by the log
  // setting that records every compared file.
  const bool logged = param.execute != 0 || LogEveryComparedFile(param.log_settings);
  std::string log_line;
  if (logged) {
    log_line = LogPath(FolderAddress(param, 0), base.relative_path);
    log_line.append("[").append(row.base_stamp.Text()).append("]");
  }
  // present 0 marks an entry missing at the comparison folder.
  if (comp.present != 0) {
    return ComparePresent(comp_index, base, comp, row, log_line, logged, param);
  }
  return CompareMissing(comp_index, base, comp, row, log_line, logged, param);
}

}  // namespace kovalt
