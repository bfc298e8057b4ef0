#include "core/scan/pool_fname.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "core/log/log_path.h"
#include "core/log/log_settings.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/param/run_question.h"
#include "core/param/sync_param.h"
#include "core/rows/gather.h"
#include "core/scan/local_folder_find.h"
#include "core/scan/name_filters.h"
#include "core/scan/own_temp_names.h"
#include "core/scan/recycle_guard.h"
#include "core/scan/scan_address.h"
#include "core/scan/scan_messages.h"
#include "core/scan/target_folder_find.h"
#include "core/target/folder_find.h"

namespace kovalt {
namespace {

// Tells the user once per run about a '^' entry that is no regular expression.
void ReportBadRegex(CSyncParam& param, std::string_view entry, std::string_view error) {
  if (param.front_end) {
    std::string text(kBadRegexText);
    text += '\n';
    text += entry;
    AskInRun(param, text, "", QuestionButtons::kOk, QuestionIcon::kExclamation);
  }
  std::string line(kBadRegexLog);
  line += entry;
  line += " : ";
  line += error;
  LogLine(param.log_text, line);
}

// The target a folder entry is listed through, when no lister of the scan's own serves it.
std::shared_ptr<FolderTarget> ListingTarget(const CSyncParam& param, const CChkString& root) {
  for (std::size_t i = 0; i < param.folders.size(); ++i) {
    if (&param.folders[i] != &root) continue;
    const ConnectedTarget* connected = ConnectedTargetOf(param, static_cast<int>(i));
    return connected != nullptr && connected->through_target ? connected->target : nullptr;
  }
  return nullptr;
}

class ScanWalk {
 public:
  // root is the folder entry of the first directory walked, whose path relative to the
  // target's root is start_path.
  ScanWalk(ScanMap& map, const CChkString& root, std::string_view start_path, CSyncParam& param,
           std::optional<int> root_fd = std::nullopt, ScanExclusions* exclusions = nullptr)
      : map_(map),
        start_address_(root.address),
        start_path_(start_path),
        param_(param),
        filters_(param, param.filter_regexes,
                 [this](std::string_view entry, std::string_view error) {
                   ReportBadRegex(param_, entry, error);
                 }),
        kind_(FolderFindKind(root)),
        through_(ListingTarget(param, root)),
        root_fd_(root_fd),
        exclusions_(exclusions != nullptr && !exclusions->Empty() ? exclusions : nullptr),
        base_(!param.folders.empty() && &root == &param.folders.front()),
        lists_own_temps_(IsFolderKind(kind_)),
        log_left_out_temps_(LogLevel(param.log_settings) >= 3) {}

  // One directory: parent is the listing that holds it (nullptr for the first directory of
  // the walk) and name its name there.
  std::int64_t Walk(CFolderFind* parent, std::string_view name, const CChkString& entry,
                    int nest, const std::string& relative_path);

 private:
  std::unique_ptr<CFolderFind> OpenListing(CFolderFind* parent, std::string_view name,
                                           const CChkString& entry,
                                           const std::string& relative_path);
  void Add(const ScanEntry& entry);
  bool AskPathTooLong(std::string_view name);
  void AskTooDeep();
  // Logs head, the full path of the entry at path (relative to the target's root) and the
  // reason for a nonzero error.
  void Log(std::string_view head, std::string_view path, int error = 0);

  ScanMap& map_;
  std::string start_address_;
  std::string start_path_;
  CSyncParam& param_;
  NameFilters filters_;
  std::uint16_t kind_;
  std::shared_ptr<FolderTarget> through_;  // the target listed through, or none
  // The run's open root of a local target; -1 for one not made yet (an empty target); none: the
  // target is opened by its address.
  std::optional<int> root_fd_;
  ScanExclusions* exclusions_;  // none: nothing is left out
  bool base_;  // the walk lists the base folder (its files weigh the copies to come)
  bool lists_own_temps_;     // a folder on a file system, where Kovalt makes its temporaries
  bool log_left_out_temps_;  // the log level asks for each one left out
};

void ScanWalk::Log(std::string_view head, std::string_view path, int error) {
  std::string line(head);
  // Every path of the walk lies below the directory it started at.
  line += LogPath(start_address_, path.substr(std::min(start_path_.size(), path.size())));
  if (error != 0) {
    line += " (";
    line += std::generic_category().message(error);
    line += ')';
  }
  LogLine(param_.log_text, line);
}


bool ScanWalk::AskPathTooLong(std::string_view name) {
  if (!param_.front_end) return false;  // nobody to ask: skip this folder, go on
  std::string text(name);
  text += '\n';
  text += kPathTooLongText;
  return AskInRun(param_, text, kPathTooLongCaption, QuestionButtons::kOkCancel,
                  QuestionIcon::kExclamation) == Answer::kOk;
}

void ScanWalk::AskTooDeep() {
  if (!param_.front_end) return;
  std::string format(kTooDeepFormat);
  std::string text(format.size() + 16, '\0');
  text.resize(static_cast<std::size_t>(
      std::snprintf(text.data(), text.size(), format.c_str(), param_.depth)));
  if (AskInRun(param_, text, "", QuestionButtons::kYesNo, QuestionIcon::kQuestion) ==
      Answer::kNo) {
    param_.RequestStop();
  }
}

void ScanWalk::Add(const ScanEntry& entry) {
  if (!map_.Add(entry, param_.case_sensitive)) Log(kCaseReplacedLog, entry.relative_path);
  if (param_.progress) param_.progress->Listed(base_, entry.folder ? 0 : entry.size);
}

std::unique_ptr<CFolderFind> ScanWalk::OpenListing(CFolderFind* parent, std::string_view name,
                                                   const CChkString& entry,
                                                   const std::string& relative_path) {
  std::unique_ptr<CFolderFind> finder;
  int error = 0;
  if (parent) {
    finder = parent->OpenSubfolder(name, entry.address);
  } else if (through_) {
    finder = std::make_unique<TargetFolderFind>(through_, relative_path);
    finder->Open(entry.address);
  } else if (root_fd_ && IsLocalFolderKind(kind_)) {
    if (*root_fd_ < 0) return nullptr;  // a comparison folder the run has yet to make
    auto local = std::make_unique<LocalFolderFind>(kind_);
    local->OpenRoot(*root_fd_);
    finder = std::move(local);
  } else {
    finder = MakeFolderFind(kind_);
    finder->Open(entry.address);
  }
  if (finder && finder->IsOpen()) return finder;
  error = finder ? finder->ErrorCode() : EIO;
  // A missing root is an empty target (a comparison folder not made yet). Anything else is
  // unread, not empty: nothing at or below it may be taken for missing.
  if (parent || error != ENOENT || root_fd_) {
    if (error == 0) error = EIO;
    Log(kCannotListLog, relative_path, error);
    map_.MarkUnread(relative_path, error);
  }
  return nullptr;
}

std::int64_t ScanWalk::Walk(CFolderFind* parent, std::string_view name,
                            const CChkString& entry, int nest,
                            const std::string& relative_path) {
  if (nest == kNestSubtreeMatched) nest = kNestInSubtree;

  if (!relative_path.empty()) {
    if (param_.recycle_prefix.empty()) {
      param_.recycle_prefix = kRecycleBinPrefix;
    } else if (IsRecycleBinFolder(relative_path, param_.recycle_prefix)) {
      Log(kRecycleBinSkipped, relative_path);
      return 0;
    }
  }

  std::unique_ptr<CFolderFind> finder = OpenListing(parent, name, entry, relative_path);
  if (!finder) return 0;

  // Full paths this listing makes: its folder, a separator, the name, the terminator.
  const std::size_t folder_length = FolderOfSearchAddress(entry.address).size();
  std::string path = relative_path;
  if (!path.empty()) path += kPathSeparator;
  const std::size_t prefix_length = path.size();

  std::int64_t count = 0;
  while (finder->Next()) {
    const std::string_view entry_name = finder->Name();
    path.resize(prefix_length);
    path += entry_name;

    // A copy in progress (or one a crash cut short) and the other temporaries Kovalt makes
    // are not data of the tree.
    if (lists_own_temps_ && IsOwnTempName(entry_name)) {
      if (log_left_out_temps_) Log(kOwnTempLeftOutLog, path);
      if (param_.Stopped()) break;
      continue;
    }
    const EntryType type = finder->Type();
    if (exclusions_ != nullptr && type != EntryType::kSpecial &&
        exclusions_->Excludes(relative_path, entry_name, type == EntryType::kDirectory,
                              type == EntryType::kUnreadable)) {
      if (param_.Stopped()) break;
      continue;
    }
    if (type == EntryType::kSpecial) {
      Log(kSkippedSpecialLog, path);
    } else if (type == EntryType::kUnreadable) {
      Log(kCannotReadLog, path, finder->ErrorCode());
      map_.MarkUnread(path, finder->ErrorCode());
    } else {
      // Local entries are reached from open folders, never by their full path: only the other
      // back ends have a limit on its length.
      if (!IsLocalFolderKind(kind_) && prefix_length != 0 &&
          folder_length + 1 + entry_name.size() + 1 > PATH_MAX) {
        if (AskPathTooLong(entry_name)) param_.RequestStop();
        map_.MarkUnread(relative_path, ENAMETOOLONG);  // the rest of this listing is unknown
        break;
      }
      if (type != EntryType::kDirectory) {
        if (filters_.FileVerdict(entry_name) != kVerdictDrop &&
            filters_.ExtensionPasses(entry_name)) {
          Add({path, finder->Time(), finder->Size(), finder->Kind(), false});
          ++count;
        }
      } else {
        const int verdict = filters_.FolderVerdict(entry_name, nest);
        if (verdict != kVerdictDrop && param_.include_subfolders != 0) {
          if (verdict == kVerdictSubtree) nest = kNestSubtreeMatched;
          CChkString sub_entry = entry;
          sub_entry.address = SubfolderSearchAddress(entry.address, entry_name);
          std::string sub_path = relative_path;
          sub_path += kPathSeparator;
          sub_path += entry_name;

          ++param_.depth;
          if (param_.front_end) {
            std::string status(kCollectingStatus);
            status += kCollectingSeparator;
            status += entry_name;
            param_.front_end->ShowStatus(status);
          }
          count += Walk(finder.get(), entry_name, sub_entry, nest, sub_path);
          if (nest == kNestSubtreeMatched) nest = kNestNormal;
          if (param_.depth > kScanDepthLimit) AskTooDeep();
          --param_.depth;

          if ((param_.option_flags & kOptSubfolders) != 0) {
            Add({path, finder->Time(), finder->Size(), finder->Kind(), true});
            ++count;
          }
        }
      }
    }
    if (param_.Stopped()) break;
  }
  return count;
}

}  // namespace

std::int64_t PoolFname(ScanMap& map, const CChkString& entry, int nest,
                       std::string_view relative_path, CSyncParam& param) {
  ScanWalk walk(map, entry, relative_path, param);
  return walk.Walk(nullptr, {}, entry, nest, std::string(relative_path));
}

std::int64_t ScanFolderTarget(ScanMap& map, const CChkString& entry, CSyncParam& param,
                              std::optional<int> root_fd, ScanExclusions* exclusions) {
  param.depth = 0;
  if (param.recycle_prefix.empty()) param.recycle_prefix = kRecycleBinPrefix;
  ScanWalk walk(map, entry, {}, param, root_fd, exclusions);
  return walk.Walk(nullptr, {}, entry, kNestNormal, std::string());
}

void PrepareScanFilters(CSyncParam& param) {
  NameFilters filters(param, param.filter_regexes,
                      [&param](std::string_view entry, std::string_view error) {
                        ReportBadRegex(param, entry, error);
                      });
  filters.CompileRegexes();
}

}  // namespace kovalt
