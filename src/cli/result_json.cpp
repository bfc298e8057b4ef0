/*
 * Turns result rows and sync sets into JSON through a JsonWriter the caller owns, each writer
 * emitting one complete object and leaving what surrounds it to the caller. WriteRowJson is the
 * shared piece: WriteListJson calls it for the rows a caller picked by index, and WriteSetJson
 * calls it for every row of the document after the folder list, filter lists and form values. Each
 * row's times come out twice, as seconds (the held time or one parsed by StampSeconds) and as the
 * stamp text.
 */
#include "cli/result_json.h"

#include <array>
#include <ctime>
#include <string>

#include "core/target/target_address.h"

namespace kovalt::cli {
namespace {

// Returns the two digits at text[at], or -1.
int TwoDigits(std::string_view text, std::size_t at) {
  // Two digits need positions at and at + 1, so text shorter than at + 2 gives -1; a blank stamp
  // therefore fails on every field.
  if (at + 1 >= text.size()) return -1;
  const char a = text[at];
  const char b = text[at + 1];
  // Any non-digit, such as the '-' of a placeholder stamp, also gives -1, which StampSeconds reads
  // as no time.
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

// Writes key and then an array of the list's strings in order; an empty list still writes [] so
// the key is always present.
void StringList(JsonWriter& json, std::string_view key, const std::vector<std::string>& list) {
  json.Key(key).BeginArray();
  for (const std::string& entry : list) json.String(entry);
  json.EndArray();
}

// Writes only the value, for a key the caller has already written: the number, or JSON null when
// there is none.
void OptionalSeconds(JsonWriter& json, std::optional<std::int64_t> seconds) {
  if (seconds) {
    json.Int(*seconds);
  } else {
    json.Null();
  }
}

}  // namespace

std::optional<std::int64_t> StampSeconds(const RowStamp& stamp) {
  // "YY/MM/DD,hh:mm" after the two century digits.
  const std::string text = stamp.Text();
  // The century digits are held apart from the text, so both are read and joined: century "20"
  // with text "24/03/05,09:30" gives tm_year 20*100+24-1900 = 124, tm_mon 2, tm_mday 5, 09:30.
  const std::array<char, RowStamp::kCenturyBytes> century_bytes = stamp.Century();
  const std::string_view century(century_bytes.data(), century_bytes.size());
  const int cc = TwoDigits(century, 0);
  const int yy = TwoDigits(text, 0);
  // Offsets 3, 6, 9 and 12 are where MM, DD, hh and mm start in the text, each just past a
  // separator.
  const int month = TwoDigits(text, 3);
  const int day = TwoDigits(text, 6);
  const int hour = TwoDigits(text, 9);
  const int minute = TwoDigits(text, 12);
  // Month and day must be at least 1, since neither can be 0 in a date; hour and minute may be 0.
  if (cc < 0 || yy < 0 || month < 1 || day < 1 || hour < 0 || minute < 0) return std::nullopt;
  std::tm local{};
  local.tm_year = cc * 100 + yy - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // -1 leaves it to mktime to decide whether daylight saving applied at that local time.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  // mktime returns -1 when the time cannot be represented, and that is reported as no time.
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

void WriteRowJson(JsonWriter& json, const CResultRow& row) {
  json.BeginObject();
  json.Key("path").String(row.relative_path.String());
  // Only a letter above '@' (64) is written; any lower value, such as 0, gives an empty string.
  json.Key("folder").String(row.folder_letter > 64 ? std::string(1, row.folder_letter) : "");
  json.Key("is_folder").Bool(row.folder_flag != 0);
  json.Key("result").String(row.result_text);
  json.Key("action").String(row.action_text);
  json.Key("code").UInt(row.action_code);
  // The times are held to the second; a saved list keeps only the texts.
  json.Key("base_time");
  // A held time of 0 counts as absent and falls back to parsing the stamp; if that fails too, the
  // key gets null.
  OptionalSeconds(json, row.base_time != 0 ? std::optional<std::int64_t>(row.base_time)
                                           : StampSeconds(row.base_stamp));
  json.Key("comp_time");
  OptionalSeconds(json, row.comp_time != 0 ? std::optional<std::int64_t>(row.comp_time)
                                           : StampSeconds(row.comp_stamp));
  json.Key("base_time_text").String(row.base_stamp.Text());
  json.Key("comp_time_text").String(row.comp_stamp.Text());
  json.Key("base_size").UInt(row.base_size);
  json.Key("comp_size").UInt(row.comp_size);
  json.EndObject();
}

void WriteListJson(JsonWriter& json, const std::vector<CChkString>& folders,
                   std::int32_t list_kind, const std::vector<CResultRow>& rows,
                   std::span<const std::size_t> shown) {
  json.BeginObject();
  json.Key("folders").BeginArray();
  // Index 0 is the base folder and writes null for its letter; each folder i from 1 on writes
  // FolderLetter(i).
  for (std::size_t i = 0; i < folders.size(); ++i) {
    json.BeginObject();
    json.Key("address").String(AddressWithoutPassword(folders[i].address));
    json.Key("folder");
    if (i == 0) {
      json.Null();
    } else {
      json.String(std::string(1, FolderLetter(static_cast<int>(i))));
    }
    json.Key("checked").Bool(folders[i].check);
    json.EndObject();
  }
  json.EndArray();
  json.Key("list_kind").Int(list_kind);
  json.Key("rows").BeginArray();
  // shown holds indexes into rows in the order they are to be written; an index past the end is
  // skipped rather than failing the whole list.
  for (const std::size_t index : shown) {
    if (index >= rows.size()) continue;
    json.NextOnNewLine();
    WriteRowJson(json, rows[index]);
  }
  json.EndArray();
  json.EndObject();
}

// Writes the document members first, then the form values, then every saved row in doc.rows, with
// no display filter applied.
void WriteSetJson(JsonWriter& json, const SyncSet& set) {
  const CKovaltDoc& doc = set.doc;
  const FormValues& form = set.form;
  json.BeginObject();
  json.Key("folder_list").BeginArray();
  for (const CChkString& folder : doc.folders) {
    json.BeginObject();
    json.Key("address").String(AddressWithoutPassword(folder.address));
    json.Key("check").Bool(folder.check);
    json.EndObject();
  }
  json.EndArray();
  StringList(json, "extensions_only_list", doc.ext_only);
  StringList(json, "extensions_except_list", doc.ext_except);
  StringList(json, "file_names_only_list", doc.name_only);
  StringList(json, "file_names_except_list", doc.name_except);
  StringList(json, "folder_names_only_list", doc.folder_name_only);
  StringList(json, "folder_names_except_list", doc.folder_name_except);
  json.Key("include_subfolders").Int(doc.include_subfolders);
  json.Key("duplicate_copy").Int(doc.duplicate_copy);
  json.Key("compressed_backup").Int(doc.compressed_backup);
  json.Key("backup_summary").String(doc.backup_summary);
  json.Key("archive_location_mode").Int(doc.archive_location_mode);
  json.Key("fixed_archive_folder").String(doc.fixed_archive_folder);
  json.Key("archive_name_mode").Int(doc.archive_name_mode);
  json.Key("fixed_archive_name").String(doc.fixed_archive_name);
  json.Key("backup_method").Int(doc.backup_method);
  json.Key("create_log").Int(doc.create_log);
  json.Key("saved_list_loaded").Bool(doc.saved_list_loaded);
  json.Key("archive_format").Int(doc.archive_format);

  json.Key("extension_mode").Int(form.extension_mode);
  json.Key("file_name_mode").Int(form.file_name_mode);
  json.Key("folder_name_mode").Int(form.folder_name_mode);
  json.Key("subfolder_operation").Int(form.subfolder_operation);
  json.Key("attribute_operation").Int(form.attribute_operation);
  json.Key("display_filter").Int(form.display_filter);
  json.Key("acl_copy").Int(form.acl_copy);
  json.Key("folder_check_boxes").Int(form.folder_check_boxes);
  json.Key("size_column").Int(form.size_column);
  json.Key("result_list_column_widths").BeginArray();
  for (const std::int32_t width : form.result_column_widths) json.Int(width);
  json.EndArray();
  json.Key("folder_list_column_width").Int(form.folder_column_width);
  json.Key("log_settings_string").String(form.log_settings);
  json.Key("fixed_log_name").String(form.fixed_log_name);
  // The comparison block is nested as its own object holding all five members, including the
  // embedded mark that EmbedCompareBlock sets.
  json.Key("per_set_comparison_block").BeginObject();
  json.Key("method").Int(form.compare.method);
  json.Key("difidx").Int(form.compare.difidx);
  json.Key("exception").Int(form.compare.exception);
  json.Key("limit_index").Int(form.compare.limit_index);
  json.Key("embedded").Int(form.compare.embedded);
  json.EndObject();
  json.Key("list_edited_flag").Int(form.list_edited);
  json.Key("list_kind").Int(form.list_kind);
  json.Key("option_flags").UInt(form.option_flags);
  json.Key("result_rows").BeginArray();
  for (const CResultRow& row : doc.rows) {
    json.NextOnNewLine();
    WriteRowJson(json, row);
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace kovalt::cli
