// Builders for dialog controls. Every control carries its control number as its objectName,
// so that the code and the tests name it as the dialog templates do.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <string_view>

namespace kovalt::gui {

// Returns a check box numbered id.
QCheckBox* NewCheck(QWidget* parent, int id, std::string_view text);

// Returns a radio button numbered id that joins group with the given value (0 or more) as
// its id.
QRadioButton* NewRadio(QWidget* parent, QButtonGroup* group, int id, int value,
                       std::string_view text);

// Returns an edit numbered id; max_length 0 leaves Qt's limit.
QLineEdit* NewEdit(QWidget* parent, int id, int max_length = 0);

// Returns a push button numbered id.
QPushButton* NewButton(QWidget* parent, int id, std::string_view text);

// Returns a static text that wraps at the dialog's width.
QLabel* NewNote(QWidget* parent, std::string_view text);

// Returns a group box with the given caption.
QGroupBox* NewGroup(QWidget* parent, std::string_view caption);

// Checks the radio of group whose value is value; with no such radio none stays checked.
void CheckRadio(QButtonGroup* group, int value);

// Returns the value of the checked radio, or fallback when none is checked.
int CheckedRadio(const QButtonGroup* group, int fallback);

}  // namespace kovalt::gui
