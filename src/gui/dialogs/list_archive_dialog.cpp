/*
 * Sets up a save-mode file dialog for one LZH archive name, with its title, filter and default
 * suffix.
 */
#include "gui/dialogs/list_archive_dialog.h"

#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {
namespace {

constexpr std::string_view kLzhFilter = "LZHファイル(*.lzh)";  // 134

}  // namespace

ListArchiveDialog::ListArchiveDialog(const QString& default_name, const QString& folder,
                                     QWidget* parent)
    : QFileDialog(parent) {
  setWindowTitle(QtText(kListArchiveTitle));
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilter(QtText(kLzhFilter));
  // Qt appends "LZH" when the typed name has no suffix.
  setDefaultSuffix(QStringLiteral("LZH"));
  // An empty folder leaves Qt's default directory.
  if (!folder.isEmpty()) setDirectory(folder);
  selectFile(default_name);
}

}  // namespace kovalt::gui
