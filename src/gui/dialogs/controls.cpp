/*
 * Creates dialog controls, each parented to the given widget and carrying its control number as
 * objectName. It also maps values to radios: NewRadio registers a radio under its value,
 * CheckRadio shows a value, and CheckedRadio reads it back, with a fallback when nothing is
 * checked.
 */
#include "gui/dialogs/controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

QCheckBox* NewCheck(QWidget* parent, int id, std::string_view text) {
  auto* check = new QCheckBox(QtText(text), parent);
  check->setObjectName(QString::number(id));
  return check;
}

QRadioButton* NewRadio(QWidget* parent, QButtonGroup* group, int id, int value,
                       std::string_view text) {
  auto* radio = new QRadioButton(QtText(text), parent);
  radio->setObjectName(QString::number(id));
  // The value, not the control number, is the id in the group, so control 1036 with value 0 reads
  // back as 0.
  group->addButton(radio, value);
  return radio;
}

QLineEdit* NewEdit(QWidget* parent, int id, int max_length) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  // A zero or negative length leaves the limit Qt sets.
  if (max_length > 0) edit->setMaxLength(max_length);
  return edit;
}

QPushButton* NewButton(QWidget* parent, int id, std::string_view text) {
  auto* button = new QPushButton(QtText(text), parent);
  button->setObjectName(QString::number(id));
  // The button does not become the dialog's default when it takes focus, so Enter does not press
  // it.
  button->setAutoDefault(false);
  return button;
}

QLabel* NewNote(QWidget* parent, std::string_view text) {
  auto* label = new QLabel(QtText(text), parent);
  label->setWordWrap(true);
  return label;
}

QGroupBox* NewGroup(QWidget* parent, std::string_view caption) {
  return new QGroupBox(QtText(caption), parent);
}

void CheckRadio(QButtonGroup* group, int value) {
  if (QAbstractButton* radio = group->button(value)) {
    radio->setChecked(true);
    return;
  }
  // An exclusive group keeps one radio checked; a value without a radio shows none.
  group->setExclusive(false);
  for (QAbstractButton* radio : group->buttons()) radio->setChecked(false);
  group->setExclusive(true);
}

int CheckedRadio(const QButtonGroup* group, int fallback) {
  // checkedId alone gives -1 when nothing is checked; the fallback lets callers keep a stored
  // value instead.
  return group->checkedButton() != nullptr ? group->checkedId() : fallback;
}

}  // namespace kovalt::gui
