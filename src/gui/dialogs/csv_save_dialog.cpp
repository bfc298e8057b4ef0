/*
 * Wraps the save dialog and the export. ExportShownRowsAsCsv shows the dialog and converts the
 * first chosen file to a path. It then runs ExportCsv on the shown rows, and reports a write
 * failure itself only when the view has no front end.
 */
#include "gui/dialogs/csv_save_dialog.h"

#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

CsvSaveDialog::CsvSaveDialog(QWidget* parent) : QFileDialog(parent) {
  setWindowTitle(QStringLiteral("CSVファイルの出力"));
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilters({QtText(kCsvFilter), QtText(kAllFilesFilter)});
  setDefaultSuffix(QStringLiteral("csv"));
}

CsvExportOutcome ExportShownRowsAsCsv(QWidget* parent, const CsvExportView& view,
                                      const ProfileFile& kovalt_ini, Questioner& questioner) {
  CsvSaveDialog dialog(parent);
  // A cancelled dialog, or one with no file, returns a value-initialised outcome.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const std::filesystem::path path = Utf8(dialog.selectedFiles().front());
  CsvExportOutcome outcome = ExportCsv(view, CsvOrder::kShownRows, path, kovalt_ini);
  if (outcome.status == CsvExportStatus::kWriteFailed && view.front_end == nullptr) {
    questioner.Ask(kCsvWriteFailedText, "", QuestionButtons::kOk, QuestionIcon::kExclamation);
  }
  return outcome;
}

}  // namespace kovalt::gui
