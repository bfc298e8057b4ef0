#include "core/log/csv_export.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/log/processing_conditions.h"
#include "core/param/run_front_end.h"
#include "core/param/run_log.h"
#include "core/settings/global_settings.h"
#include "platform/fs/atomic_file.h"
#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

constexpr std::size_t kFieldCount = 7;
// Column names of the header line; the size columns are "基準" and "比較" with "サイズ".
constexpr std::array<std::string_view, kFieldCount> kHeaderNames{
    "ファイル名", "比較結果",     "基準ﾀｲﾑｽﾀﾝﾌﾟ", "基準サイズ",
    "比較ﾀｲﾑｽﾀﾝﾌﾟ", "比較サイズ", "処理内容"};
constexpr std::size_t kBaseTimeField = 2;
constexpr std::size_t kCompTimeField = 4;
// A time text "YY/MM/DD hh:mm" always takes this column width in the fixed-width layout.
constexpr std::size_t kTimeWidth = 14;

using Fields = std::array<std::string, kFieldCount>;

// A field as a CSV reader needs it: enclosed in double quotes, inner quotes doubled, when it
// holds the separator, a quote or a line break; otherwise as it is. Bytes that are not UTF-8
// (a file name of another encoding) are written in the escaped form of EscapeInvalidUtf8, so
// that the file decodes whole and the name can still be told back.
std::string CsvField(std::string_view raw, std::string_view separator) {
  std::string text = text::EscapeInvalidUtf8(raw);
  if (text.find(separator) == std::string::npos &&
      text.find_first_of("\"\r\n") == std::string::npos) {
    return text;
  }
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::string WithThousandsCommas(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

std::string TimeText(const RowStamp& stamp) {
  std::string text(stamp.Text());
  std::replace(text.begin(), text.end(), ',', ' ');
  return text;
}

// Sizes carry commas only in the fixed-width layout, where no reader splits the columns by
// the separator alone; the plain layout keeps them plain decimals.
Fields RowFields(const CResultRow& row, std::string_view separator, bool fixed_width) {
  auto size_text = [fixed_width](std::uint64_t size) {
    return fixed_width ? WithThousandsCommas(size) : std::to_string(size);
  };
  return {CsvField(row.relative_path.String(), separator), CsvField(row.result_text, separator),
          CsvField(TimeText(row.base_stamp), separator),
          CsvField(size_text(row.base_size), separator),
          CsvField(TimeText(row.comp_stamp), separator),
          CsvField(size_text(row.comp_size), separator), CsvField(row.action_text, separator)};
}

void AppendJoined(std::string& out, const Fields& fields, std::string_view separator,
                  const std::array<std::size_t, kFieldCount>* widths) {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (i > 0) out += separator;
    const std::string& field = fields[i];
    const std::size_t length = widths ? text::Utf16Length(field) : 0;
    if (!widths || length >= (*widths)[i]) {
      out += field;
    } else if (!field.empty() && field.front() == '"') {
      // Inside the quotes: readers take a quote as quoting only at the field's start.
      out += '"';
      out.append((*widths)[i] - length, ' ');
      out.append(field, 1);
    } else {
      out.append((*widths)[i] - length, ' ');
      out += field;
    }
  }
  out += kLogLineEnd;
}

// Returns the rows to export, by order, up to the first row whose folder letter names no
// comparison folder of the current list (its comparison folder has been removed since).
std::vector<std::size_t> RowsToExport(const CsvExportView& view, CsvOrder order) {
  std::vector<std::size_t> selected;
  auto in_folder_list = [&view](const CResultRow& row) {
    const int folder = row.folder_letter - FolderLetter(0);
    return folder >= 1 && static_cast<std::size_t>(folder) < view.folders.size();
  };
  auto take = [&](std::size_t index) {
    if (index >= view.rows.size()) return true;  // a stale item: nothing to write for it
    if (!in_folder_list(view.rows[index])) return false;
    selected.push_back(index);
    return true;
  };
  if (order == CsvOrder::kShownRows) {
    for (const std::size_t index : view.list_rows) {
      if (!take(index)) break;
    }
  } else {
    for (std::size_t index = 0; index < view.rows.size(); ++index) {
      if (!take(index)) break;
    }
  }
  return selected;
}

}  // namespace

std::string CsvSeparator(std::string_view value) {
  if (value.empty()) return ",";
  if (value == "\\t") return "\t";
  // The first character, whole: a multi-byte UTF-8 character is never cut.
  const auto lead = static_cast<unsigned char>(value[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::string(value.substr(0, length));
}

CsvExportOutcome ExportCsv(const CsvExportView& view, CsvOrder order,
                           const std::filesystem::path& path, const ProfileFile& kovalt_ini) {
  CsvExportOutcome outcome;
  if (view.folders.empty() || view.rows.empty()) return outcome;

  const GlobalSettings defaults;
  const std::string separator =
      CsvSeparator(kovalt_ini.GetString("CSV", "SEPARATOR", defaults.SEPARATOR));
  const bool fixed_width = kovalt_ini.GetInt("CSV", "MAXWIDE", 0) >= 1;

  const std::vector<std::size_t> selected = RowsToExport(view, order);

  std::array<std::size_t, kFieldCount> widths{};
  if (fixed_width) {
    widths[kBaseTimeField] = kTimeWidth;
    widths[kCompTimeField] = kTimeWidth;
    for (const std::size_t index : selected) {
      const Fields fields = RowFields(view.rows[index], separator, true);
      for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (i == kBaseTimeField || i == kCompTimeField) continue;
        widths[i] = std::max(widths[i], text::Utf16Length(fields[i]));
      }
    }
  }

  std::string content;
  for (std::size_t i = 0; i < view.folders.size(); ++i) {
    content += CsvField(FolderListLine(view.folders, i), separator);
    content += kLogLineEnd;
  }
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (i > 0) content += separator;
    content += CsvField(kHeaderNames[i], separator);
  }
  content += kLogLineEnd;

  // A stop flag already set when the export starts is left over from a stopped run; only a
  // stop requested while the export runs ends it.
  const bool stop_armed = view.stop != nullptr && view.stop->load() == 0;
  const std::size_t progress_total = selected.size() + 5;
  int shown_percent = 0;
  if (view.front_end) view.front_end->SetProgress(0);
  for (const std::size_t index : selected) {
    AppendJoined(content, RowFields(view.rows[index], separator, fixed_width), separator,
                 fixed_width ? &widths : nullptr);
    ++outcome.rows_written;
    const int percent = static_cast<int>(outcome.rows_written * 100 / progress_total);
    if (view.front_end && percent != shown_percent) {
      shown_percent = percent;
      view.front_end->SetProgress(percent);
    }
    if (stop_armed && view.stop->load() != 0) {
      outcome.stopped = true;
      break;
    }
  }

  if (!fs::WriteFileAtomically(path, text::EncodeLegacyText(content), outcome.error)) {
    outcome.status = CsvExportStatus::kWriteFailed;
    outcome.rows_written = 0;
    if (view.front_end) {
      view.front_end->Ask(kCsvWriteFailedText, "", QuestionButtons::kOk,
                          QuestionIcon::kExclamation);
    }
    return outcome;
  }
  outcome.status = CsvExportStatus::kWritten;
  return outcome;
}

}  // namespace kovalt
