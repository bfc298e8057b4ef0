// The create-archive commands of the form (32806, 32812, 32813): for each selected folder
// entry, the archive asked for in a file dialog receives the files of the listed or selected
// rows.
#include <QApplication>
#include <QCursor>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app/list_archive.h"
#include "core/target/search_address.h"
#include "core/target/target_address.h"
#include "gui/app_context.h"
#include "gui/command_ids.h"
#include "gui/dialogs/list_archive_dialog.h"
#include "gui/flist_ctrl.h"
#include "gui/folder_lst_view.h"
#include "gui/kovalt_view.h"
#include "gui/qt_text.h"
#include "gui/result_table_model.h"

namespace kovalt::gui {
namespace {

constexpr std::string_view kStoredText = "%1個のファイルを書庫に格納しました。";
constexpr std::string_view kNotStoredText = "%1個のファイルは格納できませんでした。";
constexpr std::string_view kArchiveFailedText = "書庫を作成できませんでした。";
constexpr std::string_view kFtpRefusedText = "FTPサイトの書庫は作成できません。";
// The status bar's colour code of a failure (the last pane on a red background).
constexpr int kFailureColour = 6;

// The wait cursor while rows are packed.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The folder the dialog opens in: the one that holds a local folder or archive entry, so that
// the proposed archive lands beside it; none for other addresses.
QString DialogFolder(const std::string& folder_address) {
  const TargetAddress address = ParseAddress(folder_address);
  if (address.form != AddressForm::kLocal || address.relative) return {};
  std::string path(FolderOfSearchAddress(address.path));
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return Q(std::filesystem::path(path).parent_path().string());
}

}  // namespace

void CKovaltView::CreateListArchives(int command) {
  if (run_active_ || !CommandState(command).enabled) return;
  std::vector<std::size_t> rows;
  if (command == kIdArchiveSelected) {
    for (const std::size_t item : result_list_->SelectedItems()) {
      if (const auto row = results_->List().RowOf(item)) rows.push_back(*row);
    }
  } else {
    rows = ListedRows();
  }
  const bool with_folder_name = command == kIdArchiveAllWithFolders;

  for (const int item : folder_list_->SelectedItems()) {
    if (item < 0 || static_cast<std::size_t>(item) >= set_.doc.folders.size()) continue;
    const std::string address = set_.doc.folders[static_cast<std::size_t>(item)].address;
    ListArchiveDialog dialog(Q(ListArchiveDefaultName(address)), DialogFolder(address), this);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string archive = U8(dialog.selectedFiles().front());

    ListArchiveResult result;
    {
      WaitCursor wait;
      result = CreateListArchive({address, archive, with_folder_name}, set_.doc.rows, rows);
    }
    switch (result.status) {
      case ListArchiveStatus::kWritten:
      case ListArchiveStatus::kNothingStored: {
        int failed = 0;
        for (const ListArchiveRowNote& note : result.rows) {
          if (note.outcome == ListArchiveOutcome::kFailed) ++failed;
        }
        QString text = Q(kStoredText).arg(result.stored);
        if (failed > 0) text += Q(kNotStoredText).arg(failed);
        ShowStatus(text, failed > 0 ? kFailureColour : 0);
        break;
      }
      case ListArchiveStatus::kRefused:
        ShowStatus(Q(kFtpRefusedText), kFailureColour);
        AskUser(Q(kFtpRefusedText), QString(), QuestionButtons::kOk, QuestionIcon::kExclamation);
        break;
      default:
        ShowStatus(Q(kArchiveFailedText), kFailureColour);
        AskUser(Q(kArchiveFailedText) + QLatin1Char('\n') + Q(result.error), QString(),
                QuestionButtons::kOk, QuestionIcon::kExclamation);
        break;
    }
  }
}

}  // namespace kovalt::gui
