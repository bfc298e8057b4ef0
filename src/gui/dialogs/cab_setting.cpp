/*
 * Builds the cabinet page as a three-column grid of label, edit and unit, with notes spanning all
 * three columns. Load and Save copy MEDIA_SIZE as text and MAX_ESCF as a number. MediaSizeText
 * gives the sheet the size as typed so that it can check it before the page is left.
 */
#include "gui/dialogs/cab_setting.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include "gui/dialogs/controls.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

CCabSetting::CCabSetting(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("177"));
  auto* layout = new QGridLayout(this);
  // Edit 1019 takes at most 16 characters and has no validator, so the size stays free text here.
  media_size_ = NewEdit(this, 1019, 16);
  layout->addWidget(new QLabel(QStringLiteral("同期処理時、１つのCABファイルの最大サイズ"), this),
                    0, 0);
  layout->addWidget(media_size_, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("キロバイト"), this), 0, 2);
  layout->addWidget(
      NewNote(this, "分割してフロッピーディスクにコピーしたい\nときは 1423.5 にしてください。"), 1,
      0, 1, 3);
  max_escf_ = NewEdit(this, 1021, 4);
  // Typing is limited to whole numbers 0 to 9999, but an empty field is still allowed.
  max_escf_->setValidator(new QIntValidator(0, 9999, max_escf_));
  // Disabled as the page is made and enabled once it is shown.
  max_escf_->setEnabled(false);
  layout->addWidget(new QLabel(QStringLiteral("CABファイル内の旧ファイルの退避数"), this), 2, 0);
  layout->addWidget(max_escf_, 2, 1);
  layout->addWidget(new QLabel(QStringLiteral("個"), this), 2, 2);
  layout->addWidget(NewNote(this, "退避ファイル名には -sav[n] が付きます。"), 3, 0, 1, 3);
  layout->setRowStretch(4, 1);
  layout->setColumnStretch(1, 1);
}

void CCabSetting::Load(const EnvironmentSheetValues& v) {
  media_size_->setText(QtText(v.MEDIA_SIZE));
  max_escf_->setText(QString::number(v.MAX_ESCF));
}

void CCabSetting::Save(EnvironmentSheetValues& v) const {
  v.MEDIA_SIZE = Utf8(media_size_->text());
  bool number = false;
  // toInt fails on an empty field; for example "" leaves MAX_ESCF at the value Save was given.
  const int max_escf = max_escf_->text().toInt(&number);
  if (number) v.MAX_ESCF = max_escf;
}

QString CCabSetting::MediaSizeText() const { return media_size_->text(); }

void CCabSetting::showEvent(QShowEvent* event) {
  max_escf_->setEnabled(true);
  QWidget::showEvent(event);
}

}  // namespace kovalt::gui
