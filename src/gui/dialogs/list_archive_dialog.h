// The file dialog of the create-archive commands (32806, 32812, 32813): the LZH archive to
// make or add to for one folder entry.
#pragma once

#include <QFileDialog>
#include <string_view>

namespace kovalt::gui {

// Message 161, the dialog's title.
inline constexpr std::string_view kListArchiveTitle = "作成する圧縮ファイル名を入力してください。";

// A save dialog for an LZH archive: filter message 134, default extension "LZH", a question
// before an existing file is chosen, default_name filled in, opened in folder.
class ListArchiveDialog : public QFileDialog {
 public:
  ListArchiveDialog(const QString& default_name, const QString& folder, QWidget* parent);
};

}  // namespace kovalt::gui
