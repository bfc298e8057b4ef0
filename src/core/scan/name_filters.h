// The three name filters of a scan (extensions, file names, folder names), prepared once per
// scan from the run context: plain entries are case-folded once, '^' entries are looked up in
// the run's regular-expression cache.
//
// Matching rules:
//   file names only     plain entry: the name begins with it (no case); "^re": re is found
//                       anywhere in the name (ECMAScript search, case-sensitive); a lone "^"
//                       is ignored
//   file names except   the name begins with the entry (no case)
//   folder names only   the folder's own name begins with the entry (no case); an entry that
//                       ends in a separator is compared without it and admits the whole subtree
//   folder names except the folder's own name begins with the whole entry (no case)
//   extensions          the text after the name's last '.' equals the entry (no case)
// Empty entries are ignored in every list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/param/regex_cache.h"

namespace kovalt {

struct CSyncParam;

// Verdicts of the name filters.
inline constexpr int kVerdictDrop = 0;
inline constexpr int kVerdictMatched = 1;
inline constexpr int kVerdictKept = 2;     // kept without being tested or matched
inline constexpr int kVerdictSubtree = 3;  // a folders-only subtree entry matched

// Nest states of the walk.
inline constexpr int kNestNormal = 0;
inline constexpr int kNestInSubtree = 2;
inline constexpr int kNestSubtreeMatched = 3;

// True when name begins with an entry already case-folded, without regard to case.
bool StartsWithNoCase(std::string_view name, std::string_view folded_entry);

class NameFilters {
 public:
  // Called once per run for a '^' entry that does not compile, with the whole entry and the
  // compiler's reason.
  using BadRegexSink = std::function<void(std::string_view entry, std::string_view error)>;

  NameFilters(const CSyncParam& param, RegexCache& regexes, BadRegexSink on_bad_regex);

  // Returns the verdict for a file of this name: the file-name filter, then, in folder-name
  // modes 1 and 2, the file-names-except list once more (a match drops the file whatever the
  // file-name mode). kVerdictDrop, kVerdictMatched or kVerdictKept.
  int FileVerdict(std::string_view name);

  // Compiles every regular-expression entry of the file-names-only list (reporting those that
  // do not compile through the sink), so that later tests only look them up.
  void CompileRegexes();

  // Returns the verdict of the folder-name filter for a folder of this name, given the nest
  // state of the listing: kVerdictDrop, kVerdictMatched, kVerdictKept or kVerdictSubtree.
  int FolderVerdict(std::string_view name, int nest) const;

  // True when a file of this name passes the extension filter.
  bool ExtensionPasses(std::string_view name) const;

 private:
  struct OnlyEntry {
    std::string text;  // folded plain entry, or the raw pattern after '^'
    bool regex = false;
  };
  struct FolderEntry {
    std::string folded;  // without the trailing separator of a subtree entry
    bool subtree = false;
  };

  bool MatchesNameExcept(std::string_view name) const;
  bool RegexFound(const std::string& pattern, std::string_view name);

  std::int32_t extension_mode_;
  std::int32_t file_name_mode_;
  std::int32_t folder_name_mode_;
  std::vector<std::string> ext_only_;  // entries as given: compared with EqualsNoCase
  std::vector<std::string> ext_except_;
  std::vector<OnlyEntry> name_only_;
  std::vector<std::string> name_except_;  // folded
  std::vector<FolderEntry> folder_only_;
  std::vector<std::string> folder_except_;  // folded
  RegexCache& regexes_;
  BadRegexSink on_bad_regex_;
  std::wstring wide_name_;  // reused for every regular-expression test
};

}  // namespace kovalt
