/*
 * Builds the archive-place page. Three location radios with ids 0 to 2 carry labels 1 to 3 in the
 * first column. Below them are a fixed-folder edit with a browse button, and two name-mode radios
 * with a fixed-name edit. Load and Save copy four fields of BackupSheetValues. Browse passes a
 * chosen folder to TakeChosenFolder, where ChooseArchiveFolder decides the folder text and
 * location mode.
 */
#include "gui/dialogs/compress_setting.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/dialogs/controls.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

CCompressSetting::CCompressSetting(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("138"));
  auto* layout = new QVBoxLayout(this);
  QGroupBox* place = NewGroup(this, "バックアップファイル作成の場所");
  auto* grid = new QGridLayout(place);
  location_ = new QButtonGroup(this);
  const struct {
    int id;
    const char* text;
    const char* note;
  } places[] = {
      {1036, "比較フォルダに作成",
       "圧縮ファイルは比較先フォルダに作成する。圧縮ファイル名はそのフォルダと同じ名称にする。"},
      {1037, "基準フォルダに作成",
       "圧縮ファイルは基準フォルダに作成する。圧縮ファイル名は基準フォルダと同じ名称にする。"},
      {1038, "常に固定場所に作成", nullptr},
  };
  int row = 0;
  // Each pass fills one grid row, so after the loop row is 3 and the path row follows.
  for (int mode = 0; mode < 3; ++mode) {
    grid->addWidget(new QLabel(QString::number(mode + 1), place), row, 0);
    grid->addWidget(NewRadio(place, location_, places[mode].id, mode, places[mode].text), row, 1);
    if (places[mode].note != nullptr) {
      grid->addWidget(NewNote(place, places[mode].note), row, 2, 1, 2);
    }
    ++row;
  }
  // No length is given, so the folder edit keeps Qt's limit.
  folder_ = NewEdit(place, 1021);
  QPushButton* browse = NewButton(place, 1093, "参照(&R)");
  grid->addWidget(new QLabel(QStringLiteral("作成場所のパス"), place), row, 1);
  grid->addWidget(folder_, row, 2);
  grid->addWidget(browse, row, 3);
  ++row;
  name_mode_ = new QButtonGroup(this);
  grid->addWidget(new QLabel(QStringLiteral("ファイル名"), place), row, 1);
  grid->addWidget(NewRadio(place, name_mode_, 1040, 0, "基準フォルダ名と同じにする。"), row, 2);
  ++row;
  name_ = NewEdit(place, 1022);
  grid->addWidget(NewRadio(place, name_mode_, 1041, 1, "固定"), row, 2);
  // The fixed-name edit goes on the row under its radio; row is not advanced again because nothing
  // follows in the grid.
  grid->addWidget(name_, row + 1, 2);
  grid->setColumnStretch(2, 1);
  layout->addWidget(place);
  layout->addStretch(1);
  connect(browse, &QPushButton::clicked, this, &CCompressSetting::Browse);
}

void CCompressSetting::Load(const BackupSheetValues& v) {
  CheckRadio(location_, v.archive_location_mode);
  folder_->setText(QtText(v.fixed_archive_folder));
  CheckRadio(name_mode_, v.archive_name_mode);
  name_->setText(QtText(v.fixed_archive_name));
}

void CCompressSetting::Save(BackupSheetValues& v) const {
  v.archive_location_mode = CheckedRadio(location_, v.archive_location_mode);
  v.fixed_archive_folder = Utf8(folder_->text());
  v.archive_name_mode = CheckedRadio(name_mode_, v.archive_name_mode);
  v.fixed_archive_name = Utf8(name_->text());
}

void CCompressSetting::TakeChosenFolder(const QString& folder) {
  // A fresh value set is used only to read back the folder and location mode ChooseArchiveFolder
  // puts in it; the page's other controls are left as shown.
  BackupSheetValues v;
  ChooseArchiveFolder(v, Utf8(folder));
  folder_->setText(QtText(v.fixed_archive_folder));
  CheckRadio(location_, v.archive_location_mode);
}

void CCompressSetting::Browse() {
  const QString folder = QFileDialog::getExistingDirectory(
      this, QtText(kArchiveFolderBrowseTitle), folder_->text());
  // An empty result from the folder dialog leaves the page unchanged.
  if (!folder.isEmpty()) TakeChosenFolder(folder);
}

}  // namespace kovalt::gui
