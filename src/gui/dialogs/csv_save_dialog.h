// The CSV command of the main view (32840 "CSVファイルの出力(&C)"): the save dialog and the
// export of the rows the result list shows.
#pragma once

#include <QFileDialog>

#include "core/log/csv_export.h"
#include "core/settings/question.h"

namespace kovalt::gui {

// Message 162 and message 136, the dialog's two filters.
inline constexpr std::string_view kCsvFilter = "CSVファイル(*.csv)";
inline constexpr std::string_view kAllFilesFilter = "すべてのファイル(*.*)";

// A save dialog for a CSV file: the two filters, the default extension "csv", and a question
// before an existing file is replaced.
class CsvSaveDialog : public QFileDialog {
 public:
  explicit CsvSaveDialog(QWidget* parent);
};

// Carries out the command: asks for the file and writes the shown rows in the list's order
// (ExportCsv with order 1). Returns the export's outcome; kNothingToWrite when the dialog was
// cancelled. A failed write is told through the view's front end, or through questioner when
// the view has none.
CsvExportOutcome ExportShownRowsAsCsv(QWidget* parent, const CsvExportView& view,
                                      const ProfileFile& kovalt_ini, Questioner& questioner);

}  // namespace kovalt::gui
