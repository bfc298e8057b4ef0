/*
 * Writes a SyncSet as readable text. It prints one line per folder, then the switches and the
 * three filters, the comparison, backup and log settings, and the display filter. Last comes the
 * saved result list when rows exist. The list is rendered by WriteResultTable into a string stream
 * so that each of its lines can be prefixed with a right-aligned row number, with "No." on the
 * header line.
 */
#include "cli/set_text.h"

#include <algorithm>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "cli/table_printer.h"
#include "core/rows/hash_limits.h"
#include "core/target/target_address.h"

namespace kovalt::cli {
namespace {

// Any nonzero value reads as on; for example, 2 prints "on".
const char* OnOff(std::int32_t value) { return value != 0 ? "on" : "off"; }

// Entries are joined by bare commas with no spaces; an empty list gives empty text.
std::string Joined(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& entry : list) {
    if (!text.empty()) text += ',';
    text += entry;
  }
  return text;
}

void Filter(std::ostream& out, const char* label, std::int32_t mode,
            const std::vector<std::string>& only, const std::vector<std::string>& except) {
  out << label << ": ";
  // Mode 1 prints the only-list and mode 2 the except-list; every other value, 0 included, prints
  // the all-label with no list.
  switch (mode) {
    case 1:
      out << "指定のみ: " << Joined(only);
      break;
    case 2:
      out << "除く: " << Joined(except);
      break;
    default:
      out << "すべて";
  }
  out << '\n';
}

}  // namespace

void WriteSetText(std::ostream& out, const SyncSet& set, bool sizes, std::int32_t size_mode) {
  const CKovaltDoc& doc = set.doc;
  const FormValues& form = set.form;
  for (std::size_t i = 0; i < doc.folders.size(); ++i) {
    const CChkString& folder = doc.folders[i];
    // The first folder gets a fixed label and each later one the letter FolderLetter gives its
    // index; the address is printed without its password.
    out << (i == 0 ? std::string("基") : std::string(1, FolderLetter(static_cast<int>(i))))
        << ": " << AddressWithoutPassword(folder.address)
        << (folder.check ? "" : "  (unchecked)") << '\n';
  }
  out << "サブフォルダも対象にする: " << OnOff(doc.include_subfolders) << '\n'
      << "複製コピー: " << OnOff(doc.duplicate_copy) << '\n'
      << "サブフォルダ操作: " << OnOff(form.subfolder_operation) << '\n'
      << "属性操作: " << OnOff(form.attribute_operation) << '\n';
  Filter(out, "拡張子", form.extension_mode, doc.ext_only, doc.ext_except);
  Filter(out, "ファイル名", form.file_name_mode, doc.name_only, doc.name_except);
  Filter(out, "フォルダ名", form.folder_name_mode, doc.folder_name_only,
         doc.folder_name_except);
  out << "comparison: ";
  // Only an embedded value of exactly 1 means the set keeps its own method; any other value prints
  // the global-settings line.
  if (form.compare.embedded == 1) {
    // The hash limit prints "off" when exception is 0. Otherwise it prints the table text when
    // limit lies in [0, kLocalHashLimitCount), else "none"; for example, -1 gives "none".
    const std::int32_t limit = form.compare.limit_index;
    out << "method " << form.compare.method << " (kept in this set), hash limit "
        << (form.compare.exception == 0 ? std::string_view("off")
            : limit >= 0 && static_cast<std::size_t>(limit) < kLocalHashLimitCount
                ? kHashLimits[static_cast<std::size_t>(limit)].text
                : std::string_view("none"));
  } else {
    out << "the global settings";
  }
  out << '\n'
      << "圧縮バックアップ: " << OnOff(doc.compressed_backup) << " (location "
      << doc.archive_location_mode << ", folder \"" << doc.fixed_archive_folder << "\", name mode "
      << doc.archive_name_mode << ", method " << doc.backup_method << ")\n"
      << "log settings: " << form.log_settings;
  if (!form.fixed_log_name.empty()) out << ", fixed name " << form.fixed_log_name;
  out << '\n' << "display filter: " << form.display_filter << '\n';
  // An empty list ends the text here, with no count and no table.
  if (doc.rows.empty()) {
    out << "saved list: none\n";
    return;
  }
  out << "saved list: " << doc.rows.size() << " rows ("
      << (form.list_kind == kListDelete ? "delete results" : "update results") << ")\n";
  // The indexes 0 to n-1 show every row in stored order, so the numbers match the row positions.
  std::vector<std::size_t> all(doc.rows.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  // Each row is numbered as list-compare and list-sync --rows name it.
  std::ostringstream table;
  WriteResultTable(table, doc.rows, all, sizes, size_mode);
  // The width is at least 3 to fit "No."; 12345 rows give a width of 5.
  const std::size_t width = std::max<std::size_t>(3, std::to_string(all.size()).size());
  std::istringstream lines(table.str());
  std::size_t number = 0;
  for (std::string line; std::getline(lines, line); ++number) {
    std::string head = number == 0 ? "No." : std::to_string(number);
    // Left-pads to the width; with width 5, "42" gets three spaces.
    head.insert(0, width - head.size(), ' ');
    out << head << "  " << line << '\n';
  }
}

}  // namespace kovalt::cli
