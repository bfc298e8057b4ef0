#include "core/scan/name_filters.h"

#include "core/param/sync_param.h"
#include "core/rows/gather.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

std::vector<std::string> FoldedEntries(const std::vector<std::string>& list) {
  std::vector<std::string> folded;
  for (const std::string& entry : list) {
    if (!entry.empty()) folded.push_back(text::FoldCase(entry));
  }
  return folded;
}

std::vector<std::string> NonEmpty(const std::vector<std::string>& list) {
  std::vector<std::string> kept;
  for (const std::string& entry : list) {
    if (!entry.empty()) kept.push_back(entry);
  }
  return kept;
}

}  // namespace

bool StartsWithNoCase(std::string_view name, std::string_view folded_entry) {
  // Folding maps characters one by one and an ASCII byte is a whole character, so while both
  // sides are ASCII the bytes can be compared in place; anything else folds the name.
  if (text::IsAscii(folded_entry)) {
    const std::size_t n = std::min(name.size(), folded_entry.size());
    std::size_t i = 0;
    for (; i < n; ++i) {
      auto c = static_cast<unsigned char>(name[i]);
      if (c >= 0x80) break;
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 0x20);
      if (c != static_cast<unsigned char>(folded_entry[i])) return false;
    }
    if (i == folded_entry.size()) return true;
    if (i == name.size()) return false;  // ASCII to its end and shorter than the entry
  }
  return text::FoldCase(name).starts_with(folded_entry);
}

NameFilters::NameFilters(const CSyncParam& param, RegexCache& regexes,
                         BadRegexSink on_bad_regex)
    : extension_mode_(param.extension_mode),
      file_name_mode_(param.file_name_mode),
      folder_name_mode_(param.folder_name_mode),
      regexes_(regexes),
      on_bad_regex_(std::move(on_bad_regex)) {
  const CKovaltDoc* doc = param.doc;
  if (!doc) return;  // no lists: every only-list is empty
  ext_only_ = NonEmpty(doc->ext_only);
  ext_except_ = NonEmpty(doc->ext_except);
  name_except_ = FoldedEntries(doc->name_except);
  folder_except_ = FoldedEntries(doc->folder_name_except);
  for (const std::string& entry : doc->name_only) {
    if (entry.empty() || entry == "^") continue;
    if (entry.front() == '^') {
      name_only_.push_back({entry.substr(1), true});
    } else {
      name_only_.push_back({text::FoldCase(entry), false});
    }
  }
  for (const std::string& entry : doc->folder_name_only) {
    if (entry.empty()) continue;
    const bool subtree = entry.back() == kPathSeparator;
    const std::string_view compared =
        subtree ? std::string_view(entry).substr(0, entry.size() - 1) : std::string_view(entry);
    folder_only_.push_back({text::FoldCase(compared), subtree});
  }
}

bool NameFilters::MatchesNameExcept(std::string_view name) const {
  for (const std::string& entry : name_except_) {
    if (StartsWithNoCase(name, entry)) return true;
  }
  return false;
}

void NameFilters::CompileRegexes() {
  if (file_name_mode_ != 1) return;  // the list is not in use
  for (const OnlyEntry& entry : name_only_) {
    if (!entry.regex) continue;
    const RegexCache::Lookup lookup = regexes_.Get(entry.text);
    if (lookup.first_failure && on_bad_regex_) on_bad_regex_("^" + entry.text, lookup.error);
  }
}

bool NameFilters::RegexFound(const std::string& pattern, std::string_view name) {
  RegexCache::Lookup lookup = regexes_.Get(pattern);
  if (lookup.first_failure && on_bad_regex_) on_bad_regex_("^" + pattern, lookup.error);
  if (!lookup.regex) return false;
  WidenForRegex(name, wide_name_);
  try {
    return std::regex_search(wide_name_, *lookup.regex);
  } catch (const std::regex_error&) {
    return false;  // too complex to decide for this name: treated as no match
  }
}

int NameFilters::FileVerdict(std::string_view name) {
  int verdict = kVerdictKept;
  if (file_name_mode_ == 1) {
    verdict = kVerdictDrop;
    for (const OnlyEntry& entry : name_only_) {
      const bool match =
          entry.regex ? RegexFound(entry.text, name) : StartsWithNoCase(name, entry.text);
      if (match) {
        verdict = kVerdictMatched;
        break;
      }
    }
  } else if (file_name_mode_ == 2) {
    if (MatchesNameExcept(name)) verdict = kVerdictDrop;
  }
  if ((folder_name_mode_ == 1 || folder_name_mode_ == 2) && MatchesNameExcept(name)) {
    verdict = kVerdictDrop;
  }
  return verdict;
}

int NameFilters::FolderVerdict(std::string_view name, int nest) const {
  if (folder_name_mode_ == 0) return kVerdictKept;
  if (name == "." || name == "..") return kVerdictDrop;
  if (folder_name_mode_ == 1) {
    if (nest != kNestNormal) return kVerdictKept;  // inside an admitted subtree
    for (const FolderEntry& entry : folder_only_) {
      if (StartsWithNoCase(name, entry.folded)) {
        return entry.subtree ? kVerdictSubtree : kVerdictMatched;
      }
    }
    return kVerdictDrop;
  }
  if (folder_name_mode_ == 2) {
    for (const std::string& entry : folder_except_) {
      if (StartsWithNoCase(name, entry)) return kVerdictDrop;
    }
  }
  return kVerdictKept;
}

bool NameFilters::ExtensionPasses(std::string_view name) const {
  if (extension_mode_ != 1 && extension_mode_ != 2) return true;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return extension_mode_ == 2;
  const std::string_view extension = name.substr(dot + 1);
  const std::vector<std::string>& list = extension_mode_ == 1 ? ext_only_ : ext_except_;
  bool listed = false;
  for (const std::string& entry : list) {
    if (text::EqualsNoCase(extension, entry)) {
      listed = true;
      break;
    }
  }
  return extension_mode_ == 1 ? listed : !listed;
}

}  // namespace kovalt
