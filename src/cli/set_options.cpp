/*
 * Holds the table of set options and applies a command line's values to a SyncSet in the order
 * given. Each spec pairs an option name with a handler that checks its value, writes the set's
 * form or document, and returns an error text or nullopt. ApplySetOptions looks up each name and
 * handles the six list options so that repeated values add up to one list. It stops at the first
 * error and puts the option name, and its value, in front of the handler's text. The comparison
 * options first copy the global comparison settings into the set's block.
 */
#include "cli/set_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <vector>

#include "cli/folder_argument.h"
#include "core/log/log_file.h"
#include "core/rows/hash_limits.h"
#include "core/syncset/filter_lists.h"

namespace kovalt::cli {
namespace {

using Result = std::optional<std::string>;

// Returns the value as a number from first to last, or nullopt.
std::optional<int> Choice(std::string_view value, int first, int last) {
  // from_chars must consume the whole value, so "2x", " 2" and "" fail; a number outside
  // first..last fails as well.
  int number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  if (number < first || number > last) return std::nullopt;
  return number;
}

std::string RangeError(int first, int last) {
  std::string text = "takes ";
  // Lists every allowed value: (0, 3) gives "takes 0, 1, 2 or 3" and (0, 1) gives "takes 0 or 1".
  for (int i = first; i <= last; ++i) {
    text += std::to_string(i);
    if (i < last) text += i + 1 == last ? " or " : ", ";
  }
  return text;
}

// The per-set comparison block starts from the global settings the first time an option
// touches it, so that only what the option names differs from the user's usual comparison.
void EmbedCompareBlock(SyncSet& set, const GlobalSettings& s) {
  CompareBlock& block = set.form.compare;
  // Once embedded, the block keeps what earlier options set: --method 2 followed by --hash-limit
  // off keeps method 2.
  if (block.embedded == 1) return;
  block.method = s.ICMP;
  block.difidx = s.DIFIDX;
  // The sum-check setting becomes an exception of 1 for any nonzero value and 0 otherwise.
  block.exception = static_cast<std::uint8_t>(s.bIsSumCheck != 0);
  block.limit_index = s.IOVERSIZE;
  block.embedded = 1;
}

// The entries one value of a list option gives: the value split at its commas, except that a
// value of the file-names-only list beginning with '^' is one regular expression and is taken
// whole, commas and all ("^x{1,2}").
std::vector<std::string> ListEntries(FilterKind kind, int mode, std::string_view value) {
  // The regex case applies only to the file-name only list (mode 1); values of --name-except are
  // always split.
  if (kind == FilterKind::kFileName && mode == 1 && value.starts_with('^')) {
    return {std::string(value)};
  }
  std::vector<std::string> entries;
  for (std::string entry : SplitEntryText(value)) {
    // "txt" is the form the filter matches; ".txt" is what people type.
    if (kind == FilterKind::kExtension && entry.starts_with('.')) entry.erase(0, 1);
    // An entry left empty once its dot is removed, such as "." alone, is dropped rather than kept
    // as an empty filter.
    if (!entry.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

// Sets the list of kind and mode to the entries of value; with more, adds them to the list an
// earlier value of the same option began.
Result SetList(SyncSet& set, FilterKind kind, int mode, std::string_view value,
               bool more = false) {
  std::vector<std::string> entries = ListEntries(kind, mode, value);
  // A value that yields no entries is an error, and the set's list and mode stay unchanged.
  if (entries.empty()) return "needs at least one entry";
  FilterMode(set, kind) = mode;
  std::vector<std::string>& list = *SelectedFilterList(set, kind);
  if (!more) list.clear();
  list.insert(list.end(), std::make_move_iterator(entries.begin()),
              std::make_move_iterator(entries.end()));
  return std::nullopt;
}

// The list options: each may be given several times, its values adding up to one list.
struct ListOption {
  std::string_view name;
  FilterKind kind;
  int mode;
};
// Mode 1 is the only-list and mode 2 the except-list of each filter kind, the same modes the
// handlers below pass.
constexpr ListOption kListOptions[] = {
    {"--ext-only", FilterKind::kExtension, 1},    {"--ext-except", FilterKind::kExtension, 2},
    {"--name-only", FilterKind::kFileName, 1},    {"--name-except", FilterKind::kFileName, 2},
    {"--folder-only", FilterKind::kFolderName, 1}, {"--folder-except", FilterKind::kFolderName, 2},
};

const ListOption* FindListOption(std::string_view name) {
  for (const ListOption& option : kListOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The flag options take no value and only set their member, so giving one twice has the same
// effect as giving it once.
Result Subfolders(SyncSet& set, const GlobalSettings&, std::string_view) {
  set.form.include_subfolders = 1;
  return std::nullopt;
}
Result NoDuplicateCopy(SyncSet& set, const GlobalSettings&, std::string_view) {
  set.form.duplicate_copy = 0;
  return std::nullopt;
}
Result SubfolderOps(SyncSet& set, const GlobalSettings&, std::string_view) {
  set.form.subfolder_operation = 1;
  return std::nullopt;
}
Result Attributes(SyncSet& set, const GlobalSettings&, std::string_view) {
  set.form.attribute_operation = 1;
  return std::nullopt;
}
Result ExtOnly(SyncSet& set, const GlobalSettings&, std::string_view v) {
  return SetList(set, FilterKind::kExtension, 1, v);
}
Result ExtExcept(SyncSet& set, const GlobalSettings&, std::string_view v) {
  return SetList(set, FilterKind::kExtension, 2, v);
}
Result NameOnly(SyncSet& set, const GlobalSettings&, std::string_view v) {
  return SetList(set, FilterKind::kFileName, 1, v);
}
Result NameExcept(SyncSet& set, const GlobalSettings&, std::string_view v) {
  return SetList(set, FilterKind::kFileName, 2, v);
}
Result FolderOnly(SyncSet& set, const GlobalSettings&, std::string_view v) {
  return SetList(set, FilterKind::kFolderName, 1, v);
}
Result FolderExcept(SyncSet& set, const GlobalSettings&, std::string_view v) {
  return SetList(set, FilterKind::kFolderName, 2, v);
}

Result Method(SyncSet& set, const GlobalSettings& s, std::string_view v) {
  const auto method = Choice(v, 0, 3);
  if (!method) return RangeError(0, 3);
  EmbedCompareBlock(set, s);
  set.form.compare.method = *method;
  return std::nullopt;
}

Result HashLimit(SyncSet& set, const GlobalSettings& s, std::string_view v) {
  static constexpr auto kLimits = HashLimitTexts<kLocalHashLimitCount>();
  std::string upper(v);
  // Uppercases ASCII letters only, so "off", "Off" and "OFF" all match.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  EmbedCompareBlock(set, s);
  // off keeps the block embedded but turns the exception off, leaving limit_index as it was.
  if (upper == "OFF") {
    set.form.compare.exception = 0;
    return std::nullopt;
  }
  const auto it = std::find(kLimits.begin(), kLimits.end(), upper);
  if (it == kLimits.end()) {
    std::string choices = "takes ";
    for (std::string_view limit : kLimits) choices.append(limit).append(", ");
    // Replaces the trailing ", " so the message ends with "... or off".
    choices.replace(choices.size() - 2, 2, " or off");
    return choices;
  }
  set.form.compare.exception = 1;
  // The limit is stored as its position in kLimits, not as its text.
  set.form.compare.limit_index = static_cast<std::int32_t>(it - kLimits.begin());
  return std::nullopt;
}

Result Log(SyncSet& set, const GlobalSettings&, std::string_view v) {
  // Name rule 0-4, append mode, create log, message scope, log level 0-3.
  static constexpr std::array<char, 5> kLast = {'4', '1', '1', '1', '3'};
  bool valid = v.size() == kLast.size();
  // Each digit is checked against its own maximum: "30000" passes, "50000" fails on the name rule
  // and "3000" fails on length.
  for (std::size_t i = 0; valid && i < v.size(); ++i) valid = v[i] >= '0' && v[i] <= kLast[i];
  if (!valid) {
    return "takes five digits: name rule 0-4, append 0/1, create log 0/1, every file 0/1, "
           "level 0-3 (default 30000)";
  }
  set.form.log_settings = std::string(v);
  // The third digit is the create-log switch; it is copied to the document as well as kept in the
  // settings text.
  set.doc.create_log = v[2] == '1' ? 1 : 0;
  return std::nullopt;
}

Result LogName(SyncSet& set, const GlobalSettings&, std::string_view v) {
  if (!IsPlainFileName(v)) return "takes a file name without a folder";
  set.form.fixed_log_name = std::string(v);
  return std::nullopt;
}

Result Backup(SyncSet& set, const GlobalSettings&, std::string_view) {
  set.form.compressed_backup = 1;
  return std::nullopt;
}
Result BackupLocation(SyncSet& set, const GlobalSettings&, std::string_view v) {
  const auto mode = Choice(v, 0, 2);
  if (!mode) return RangeError(0, 2);
  set.doc.archive_location_mode = *mode;
  return std::nullopt;
}
Result BackupFolder(SyncSet& set, const GlobalSettings&, std::string_view v) {
  // The folder text is turned into an address by MakeFolderAddress, and any error text it gives is
  // returned unchanged.
  FolderArgument folder = MakeFolderAddress(v);
  if (!folder.error.empty()) return folder.error;
  set.doc.fixed_archive_folder = folder.address;
  return std::nullopt;
}
Result BackupMethod(SyncSet& set, const GlobalSettings&, std::string_view v) {
  const auto method = Choice(v, 0, 1);
  if (!method) return RangeError(0, 1);
  set.doc.backup_method = *method;
  return std::nullopt;
}

Result Unchecked(SyncSet& set, const GlobalSettings&, std::string_view v) {
  // Folder 0 is the base, so comparison folders are 1 to size - 1, lettered from A.
  const int comparisons = static_cast<int>(set.doc.folders.size()) - 1;
  int index = -1;
  if (v.size() == 1) {
    const char letter = v[0] >= 'a' && v[0] <= 'z' ? static_cast<char>(v[0] - 32) : v[0];
    // 'A' is 65, so after uppercasing, A gives 1 and c gives 3; a value longer than one character
    // keeps -1 and fails.
    index = letter - 64;
  }
  if (index < 1 || index > comparisons) {
    // With only the base folder there is no letter to offer, so a separate message is returned.
    if (comparisons < 1) return "there is no comparison folder";
    return std::string("takes the letter of a comparison folder, A to ") +
           FolderLetter(comparisons);
  }
  set.doc.folders[static_cast<std::size_t>(index)].check = false;
  // The check marks are kept in the settings file only while the list shows check boxes.
  set.form.folder_check_boxes = 1;
  return std::nullopt;
}

// Each entry gives the name, the value's name (empty when the option takes no value), the handler
// and the help text; FindSetOption returns the first entry whose name matches.
constexpr SetOptionSpec kSpecs[] = {
    {"--subfolders", "", Subfolders, "include subfolders (サブフォルダも対象にする)"},
    {"--no-duplicate-copy", "", NoDuplicateCopy,
     "do not copy entries missing at a comparison folder (複製コピー off)"},
    {"--subfolder-ops", "", SubfolderOps, "create and remove subfolders (サブフォルダ操作)"},
    {"--attributes", "", Attributes,
     "read-only destinations as the ATTRIBUTE setting says: 0 overwrite, 1 ask, 2 (default) "
     "leave them; no copy ends read-only (属性操作; kovalt-cli settings set ATTRIBUTE N)"},
    {"--ext-only", "LIST", ExtOnly, "only these extensions (txt,md)"},
    {"--ext-except", "LIST", ExtExcept, "all but these extensions"},
    {"--name-only", "LIST", NameOnly, "only file names beginning with these (^re: a regex)"},
    {"--name-except", "LIST", NameExcept, "all but file names beginning with these"},
    {"--folder-only", "LIST", FolderOnly, "only these subfolders (name/ for a whole subtree)"},
    {"--folder-except", "LIST", FolderExcept, "all but these subfolders"},
    {"--method", "0|1|2|3", Method,
     "compare by time, time and size, plus SHA-256 when equal, SHA-256 (kept in the set)"},
    {"--hash-limit", "SIZE", HashLimit,
     "1K|10K|50K|100K|200K|500K: larger files are not hashed; off: hash every file"},
    {"--log", "DIGITS", Log,
     "log settings: name rule, append, create log, every file, level (default 30000)"},
    {"--log-name", "NAME", LogName, "log file name for name rule 4"},
    {"--backup", "", Backup, "back files up into an archive before they change (圧縮バックアップ)"},
    {"--backup-location", "0|1|2", BackupLocation,
     "archive in the comparison folder (デフォルト), the base folder (基準フォルダへ), or "
     "--backup-folder (設定したフォルダへ)"},
    {"--backup-folder", "DIR", BackupFolder, "the fixed archive folder of location 2"},
    {"--backup-method", "0|1", BackupMethod,
     "0 add each backup to the archive (デフォルトの方法), 1 group them by run date, "
     "older groups kept (バックアップの日付グループでまとめてから追加する)"},
    {"--unchecked", "LETTER", Unchecked, "leave comparison folder LETTER out of runs"},
};

}  // namespace

std::span<const SetOptionSpec> SetOptionSpecs() { return kSpecs; }

const SetOptionSpec* FindSetOption(std::string_view name) {
  for (const SetOptionSpec& def : kSpecs) {
    if (def.name == name) return &def;
  }
  return nullptr;
}

std::optional<std::string> ApplySetOptions(SyncSet& set, const GlobalSettings& settings,
                                           std::span<const SetOptionValue> options) {
  // This list starts empty on each call, so a list option applied in an earlier call has its list
  // replaced again.
  std::vector<std::string_view> lists_begun;
  for (const SetOptionValue& option : options) {
    const SetOptionSpec* def = FindSetOption(option.name);
    // Processing stops at the first error, and the options before it have already changed set.
    if (def == nullptr) return option.name + ": not a set option";
    // The first value of a list option replaces the set's list; later ones add to it.
    const ListOption* list = FindListOption(option.name);
    const bool more = list != nullptr && std::find(lists_begun.begin(), lists_begun.end(),
                                                   list->name) != lists_begun.end();
    if (list != nullptr && !more) lists_begun.push_back(list->name);
    // A repeated list option goes straight to SetList with more set, bypassing its handler, which
    // would clear the list.
    if (auto error = more ? SetList(set, list->kind, list->mode, option.value, true)
                          : def->apply(set, settings, option.value)) {
      std::string text = option.name;
      // The error of an option that takes a value shows that value, as in "--method 9: takes 0, 1,
      // 2 or 3"; a flag's error shows only its name.
      if (!def->value_name.empty()) text += " " + option.value;
      return text + ": " + *error;
    }
  }
  return std::nullopt;
}

}  // namespace kovalt::cli
