// CSV export of the result list: the folder list, a header line and one line per row, in the
// separator and layout that kovalt.ini's CSV section asks for at the moment of the export.
// The file is CP932 when every character has a CP932 form, else UTF-8 with a BOM; a byte
// that is not UTF-8 (a name in another encoding) is written as U+FFFD and its value in two
// upper-case hex digits, and a U+FFFD of the text itself as two U+FFFD, so the file always
// decodes and every name can be told back (text::EscapeInvalidUtf8).
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/rows/result_row.h"
#include "core/syncset/chk_string.h"
#include "platform/store/profile_file.h"

namespace kovalt {

class RunFrontEnd;

// Shown when the file cannot be written (typically it is open in another program).
inline constexpr std::string_view kCsvWriteFailedText = "Free another open soft:";

// Which rows an export writes.
enum class CsvOrder {
  kAllRows = 0,    // every row of the document, in array order (the batch event)
  kShownRows = 1,  // the rows the result list shows, in item order (the view's command)
};

// What an export reads and where it reports.
struct CsvExportView {
  const std::vector<CChkString>& folders;  // the sync set's folder list
  const std::vector<CResultRow>& rows;     // the document's rows
  std::span<const std::size_t> list_rows;  // the row each result list item shows, item by item
  RunFrontEnd* front_end = nullptr;        // progress bar and the failure message; may be null
  const std::atomic<int>* stop = nullptr;  // the stop flag; null when nothing can stop it
};

enum class CsvExportStatus {
  kWritten,         // the file holds every line, or the lines before a stop
  kNothingToWrite,  // no folder entries or no rows: no file was touched
  kWriteFailed,     // the file could not be written; an existing file is unchanged
};

struct CsvExportOutcome {
  CsvExportStatus status = CsvExportStatus::kNothingToWrite;
  std::size_t rows_written = 0;
  bool stopped = false;  // the stop flag ended the export early
  std::error_code error;
};

// Returns the separator a SEPARATOR value stands for: "\t" (backslash, t) the tab character,
// an empty value ",", any other value its first character.
std::string CsvSeparator(std::string_view value);

// Writes the view's rows (by order) to path, replacing the file atomically, with SEPARATOR
// and MAXWIDE read from kovalt_ini now. Returns the outcome; on a write failure the front end
// has been shown kCsvWriteFailedText.
CsvExportOutcome ExportCsv(const CsvExportView& view, CsvOrder order,
                           const std::filesystem::path& path, const ProfileFile& kovalt_ini);

}  // namespace kovalt
