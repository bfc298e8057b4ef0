/*
 * Builds the attribute-options page: a note and three radios in one exclusive group whose group
 * ids are the stored ATTRIBUTE values. Load and Save move that one integer between the page and
 * EnvironmentSheetValues through CheckRadio and CheckedRadio.
 */
#include "gui/dialogs/attr_option.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/dialogs/controls.h"

namespace kovalt::gui {

CAttrOption::CAttrOption(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("176"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewNote(this,
                            "画面上の「同期オプション」グループ内の「属性操作」にチェックがついて"
                            "いるとき、以下のルールが適用されます。\n"
                            "* 読取り専用属性、隠し属性、システム属性も機能します。"));
  attribute_ = new QButtonGroup(this);
  // Each row pairs a control number, used as the objectName, with the group id that becomes
  // ATTRIBUTE; the numbers skip 1038 while the values run 0, 1, 2.
  const struct {
    int id;
    int value;
    const char* text;
  } radios[] = {
      {1036, 0, "コピー先ファイルが読取り専用(*)属性を持っているとき、強制的に上書きする。"},
      {1037, 1,
       "コピー先ファイルが読取り専用属性を持っている場合は、確認ダイアログで処理を選択する。"},
      {1039, 2,
       "コピー先にファイルが無い時は、読取り専用属性をなくしてコピーする。"
       "存在した場合は通常の処理を行う。"},
  };
  for (const auto& r : radios) {
    QRadioButton* radio = NewRadio(this, attribute_, r.id, r.value, r.text);
    layout->addWidget(radio);
  }
  layout->addStretch(1);
}

void CAttrOption::Load(const EnvironmentSheetValues& v) { CheckRadio(attribute_, v.ATTRIBUTE); }

void CAttrOption::Save(EnvironmentSheetValues& v) const {
  // With no radio checked, the value already in v is kept.
  v.ATTRIBUTE = CheckedRadio(attribute_, v.ATTRIBUTE);
}

}  // namespace kovalt::gui
