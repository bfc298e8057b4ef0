/*
 * Turns a base folder address into the backup archive's names. ArchiveStem and FolderNameOfAddress
 * reduce the address to its last folder component. DateGroupName formats the run's start time as
 * the date group of backup method 1. NumberedArchiveName raises a trailing number in an archive
 * name to move it off an archive target. The functions keep no state and depend on no call order.
 */
#include "core/archive/backup_names.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "core/log/log_time.h"
#include "core/target/search_address.h"
#include "core/target/target_address.h"

namespace kovalt {

std::string ArchiveStem(std::string_view base_address) {
  std::string name = FolderNameOfAddress(base_address);
  // The root "/" leaves no last component, so the empty name falls back to kRootArchiveStem.
  return name.empty() ? std::string(kRootArchiveStem) : name;
}

std::string FolderNameOfAddress(std::string_view address_text) {
  // The folder part of the address: an FTP site's server and directory (never its user or
  // password), a profile's name and what follows it, any other address as it is.
  const TargetAddress address = ParseAddress(address_text);
  std::string folder_text;
  switch (address.form) {
    // Only the server and path are joined, so any user or password in the address never reaches
    // the name.
    case AddressForm::kFtp: folder_text = address.server + address.path; break;
    case AddressForm::kFtpProfile: folder_text = address.profile + address.path; break;
    case AddressForm::kLanProfile: folder_text = address_text.substr(kLanPrefix.size()); break;
    default: folder_text = address_text; break;
  }
  std::string_view folder = FolderOfSearchAddress(folder_text);
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  const std::size_t slash = folder.rfind('/');
  return std::string(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
}

std::string DateGroupName(char rule, std::time_t start_time) {
  const std::tm tm = LocalTime(start_time);
  const int year = tm.tm_year + 1900;
  const int month = tm.tm_mon + 1;
  char text[64];
  switch (rule) {
    case '0':
    case '1':
      std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", year, month, tm.tm_mday,
                    tm.tm_hour, tm.tm_min);
      break;
    case '3':
      std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, tm.tm_mday);
      break;
    case '4':
      std::snprintf(text, sizeof text, "%04d%02d", year, month);
      break;
    // The default case also catches '2', so a rule character outside '0' to '4' still yields an
    // hourly group, not an empty name.
    default:  // '2' and any other character
      std::snprintf(text, sizeof text, "%04d%02d%02d%02d", year, month, tm.tm_mday, tm.tm_hour);
      break;
  }
  return text;
}

std::string NumberedArchiveName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot left of the last slash belongs to a folder, so the file has no extension: dot moves to
  // the end and the extension is empty.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    dot = path.size();
  }
  const std::string_view stem = path.substr(0, dot);
  const std::string_view extension = path.substr(dot);
  std::size_t digits = 0;
  while (digits < stem.size() && stem[stem.size() - 1 - digits] >= '0' &&
         stem[stem.size() - 1 - digits] <= '9') {
    ++digits;
  }
  std::uint64_t number = 0;
  const std::string_view tail = stem.substr(stem.size() - digits);
  const auto [end, error] = std::from_chars(tail.data(), tail.data() + tail.size(), number);
  // A stem with no trailing digits, or digits too many for uint64 (from_chars reports out of
  // range), gets "0" appended instead of a raised number.
  if (digits == 0 || error != std::errc() || end != tail.data() + tail.size()) {
    return std::string(stem) + "0" + std::string(extension);
  }
  // The number is re-printed without leading zeros: "a09.zip" gives "a10.zip", "a007.zip" gives
  // "a8.zip", and "a99.zip" gives "a100.zip".
  return std::string(stem.substr(0, stem.size() - digits)) + std::to_string(number + 1) +
         std::string(extension);
}

}  // namespace kovalt
