/*
 * Builds the FTP settings page. It holds an editable list of ASCII-mode extensions, the all-binary
 * flag, FTP client choice, log and passive options, and download resume. extensions_ is the list's
 * data; ShowList rebuilds the list widget from it after every change, so widget row i always shows
 * extensions_[i]. Add, remove and restore all go through the core's ascii-extension helpers, and
 * Load and Save convert between the list and the stored ASCII_EXT text.
 */
#include "gui/dialogs/trans_mode.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/remote/ascii_extensions.h"
#include "gui/dialogs/controls.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

CTransMode::CTransMode(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("168"));
  auto* layout = new QGridLayout(this);

  all_binary_ = NewCheck(this, 1045, "バイナリーで転送する");
  layout->addWidget(all_binary_, 0, 0);
  QGroupBox* ascii = NewGroup(this, "ASCIIモードで転送するファイルの拡張子");
  auto* ascii_layout = new QGridLayout(ascii);
  // The input's length is capped at kAsciiExtensionChars.
  input_ = NewEdit(ascii, 1019, static_cast<int>(kAsciiExtensionChars));
  list_ = new QListWidget(ascii);
  list_->setObjectName(QStringLiteral("1040"));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QPushButton* add = NewButton(ascii, 1072, "追加(&A)");
  QPushButton* remove = NewButton(ascii, 1074, "削除(&D)");
  QPushButton* defaults = NewButton(ascii, 1076, "デフォルト(&S)");
  ascii_layout->addWidget(input_, 0, 0);
  ascii_layout->addWidget(add, 0, 1);
  ascii_layout->addWidget(list_, 1, 0, 3, 1);
  ascii_layout->addWidget(remove, 1, 1);
  ascii_layout->addWidget(defaults, 2, 1);
  ascii_layout->setRowStretch(3, 1);
  layout->addWidget(ascii, 1, 0, 3, 1);
  connect(add, &QPushButton::clicked, this, &CTransMode::AddExtension);
  // Return in the input adds the extension just like the Add button.
  connect(input_, &QLineEdit::returnPressed, this, &CTransMode::AddExtension);
  connect(remove, &QPushButton::clicked, this, &CTransMode::RemoveSelected);
  connect(defaults, &QPushButton::clicked, this, &CTransMode::RestoreDefaults);

  QGroupBox* mode = NewGroup(this, "FTP処理モード(ftp://指定時/<profile>設定使用時以外)");
  auto* mode_layout = new QVBoxLayout(mode);
  ftp_mode_ = new QButtonGroup(this);
  mode_layout->addWidget(NewRadio(mode, ftp_mode_, 1036, 0, "WinInet(セキュアなし)"));
  mode_layout->addWidget(NewRadio(mode, ftp_mode_, 1037, 1, "libcurl(FTPS対応)"));
  layout->addWidget(mode, 0, 1, 2, 1);

  auto* logs = new QVBoxLayout;
  error_log_ = NewCheck(this, 1046, "FTPエラー出力(ftp_err.log)(WinInet)");
  passive_ = NewCheck(this, 1047, "PASSIVEモードで接続(WinInet)");
  curl_log_ = NewCheck(this, 1048, "FTPログ出力(libcurlモード使用時)");
  for (QCheckBox* check : {error_log_, passive_, curl_log_}) logs->addWidget(check);
  layout->addLayout(logs, 2, 1);

  QGroupBox* resume = NewGroup(this, "DownLoadレジューム（WinInetのみ）");
  auto* resume_layout = new QVBoxLayout(resume);
  resume_ = new QButtonGroup(this);
  resume_layout->addWidget(NewRadio(resume, resume_, 1041, 0, "行わない\n（常に先頭から）"));
  resume_layout->addWidget(NewRadio(resume, resume_, 1042, 1, "確認する"));
  resume_layout->addWidget(
      NewRadio(resume, resume_, 1043, 2, "存在すれば自動的にレジュームで行う"));
  resume_layout->addWidget(
      NewNote(resume, "↑FTPログ出力先は環境設定の設定ファイルの置き場所と同じ"));
  layout->addWidget(resume, 3, 1);
}

void CTransMode::Load(const EnvironmentSheetValues& v) {
  // An empty flag or one whose first character is '0' reads as unchecked, so "1" and "10" both
  // check the box.
  all_binary_->setChecked(!v.ALL_BINARY.empty() && v.ALL_BINARY[0] != '0');
  extensions_ = LoadAsciiExtensions(v.ASCII_EXT);
  ShowList();
  CheckRadio(ftp_mode_, v.iFtpMode);
  error_log_->setChecked(v.ftp_error_log);
  passive_->setChecked(v.FTPPassiveMode);
  curl_log_->setChecked(v.curl_log);
  CheckRadio(resume_, v.FTPResumeMode);
}

void CTransMode::Save(EnvironmentSheetValues& v) const {
  // The flag is always written back as the single character '1' or '0'.
  v.ALL_BINARY.assign(1, all_binary_->isChecked() ? '1' : '0');
  v.ASCII_EXT = JoinAsciiExtensions(extensions_);
  // The stored mode is passed along with the radio group.
  v.iFtpMode = CheckedRadio(ftp_mode_, v.iFtpMode);
  v.ftp_error_log = error_log_->isChecked();
  v.FTPPassiveMode = passive_->isChecked();
  v.curl_log = curl_log_->isChecked();
  v.FTPResumeMode = CheckedRadio(resume_, v.FTPResumeMode);
}

// Surrounding blanks are trimmed before adding. An empty entry is ignored silently, while a comma
// or a full list beeps and keeps the typed text for correction.
void CTransMode::AddExtension() {
  switch (AddAsciiExtension(extensions_, Utf8(input_->text().trimmed()))) {
    case AddAsciiResult::kAdded:
      input_->clear();
      ShowList();
      break;
    case AddAsciiResult::kEmpty:
      break;
    case AddAsciiResult::kComma:
    case AddAsciiResult::kFull:
      QApplication::beep();
      break;
  }
}

// Relies on list rows mirroring extensions_ in order, so row indices select the vector entries to
// drop. The kept entries keep their order.
void CTransMode::RemoveSelected() {
  std::vector<std::string> kept;
  for (int row = 0; row < list_->count(); ++row) {
    if (!list_->item(row)->isSelected()) kept.push_back(extensions_[static_cast<std::size_t>(row)]);
  }
  extensions_ = std::move(kept);
  ShowList();
}

void CTransMode::RestoreDefaults() {
  extensions_ = DefaultAsciiExtensions();
  ShowList();
}

void CTransMode::ShowList() {
  list_->clear();
  for (const std::string& extension : extensions_) list_->addItem(QtText(extension));
}

}  // namespace kovalt::gui
