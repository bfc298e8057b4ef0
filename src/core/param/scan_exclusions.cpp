/*
 * Matches a scan's directory entries against the exclusions set for one folder target and records
 * each hit as a relative path. Excludes tries the items in order and stops at the first whose
 * folder equals the entry's directory and whose form matches. The exact and numbered forms apply
 * only to files and the date-group form only to folders. An entry of unknown type is tried against
 * every form.
 */
#include "core/param/scan_exclusions.h"

#include "core/rows/gather.h"

namespace kovalt {
namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Callers here pass only two-digit slices, so the value stays below 100.
int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool Matches(const ScanExclusion& item, std::string_view name, bool is_folder, bool unknown) {
  switch (item.form) {
    case ScanExclusion::Form::kExact:
      return (unknown || !is_folder) && name == item.head;
    case ScanExclusion::Form::kNumbered:
      // With head "bk" and tail ".zip", "bk12.zip" matches, while "bk.zip" fails the size test
      // because at least one digit is required.
      return (unknown || !is_folder) && name.size() > item.head.size() + item.tail.size() &&
             name.starts_with(item.head) && name.ends_with(item.tail) &&
             AllDigits(name.substr(item.head.size(),
                                   name.size() - item.head.size() - item.tail.size()));
    case ScanExclusion::Form::kDateGroup:
      return (unknown || is_folder) && IsDateGroupName(name);
  }
  return false;
}

}  // namespace

bool IsDateGroupName(std::string_view name) {
  if (!AllDigits(name)) return false;
  if (name.size() != 6 && name.size() != 8 && name.size() != 10 && name.size() != 12) {
    return false;
  }
  // The first four digits, the year, are not checked; "202413" fails here on month 13.
  const int month = Number(name.substr(4, 2));
  if (month < 1 || month > 12) return false;
  if (name.size() >= 8) {
    const int day = Number(name.substr(6, 2));
    if (day < 1 || day > 31) return false;
  }
  if (name.size() >= 10 && Number(name.substr(8, 2)) > 23) return false;
  if (name.size() >= 12 && Number(name.substr(10, 2)) > 59) return false;
  return true;
}

bool ScanExclusions::Excludes(std::string_view folder, std::string_view name, bool is_folder,
                              bool unknown) {
  for (const ScanExclusion& item : items_) {
    if (item.folder != folder || !Matches(item, name, is_folder, unknown)) continue;
    std::string path(folder);
    // A root folder "" gives just the name; "/sub" gives "/sub", the separator, then the name.
    if (!path.empty()) path += kPathSeparator;
    path += name;
    left_out_.push_back(std::move(path));
    return true;
  }
  return false;
}

}  // namespace kovalt
