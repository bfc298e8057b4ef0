/*
 * Turns a question asked through the core's Questioner interface into a modal QMessageBox and maps
 * the pressed button back to an Answer. The icon and the button set are translated case by case.
 * The box's result is then read back, with anything other than Ok, Yes or No counted as Cancel.
 */
#include "gui/message_questioner.h"

#include <QMessageBox>

#include "gui/qt_text.h"

namespace kovalt::gui {

Answer MessageQuestioner::Ask(std::string_view text, std::string_view caption,
                              QuestionButtons buttons, QuestionIcon icon) {
  QMessageBox::Icon box_icon = QMessageBox::NoIcon;
  // kNone keeps NoIcon, so the box shows no picture.
  switch (icon) {
    case QuestionIcon::kInformation: box_icon = QMessageBox::Information; break;
    case QuestionIcon::kQuestion: box_icon = QMessageBox::Question; break;
    case QuestionIcon::kExclamation: box_icon = QMessageBox::Warning; break;
    case QuestionIcon::kStop: box_icon = QMessageBox::Critical; break;
    case QuestionIcon::kNone: break;
  }
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  switch (buttons) {
    case QuestionButtons::kOk: set = QMessageBox::Ok; break;
    case QuestionButtons::kOkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case QuestionButtons::kYesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case QuestionButtons::kYesNoCancel:
      set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
  }
  // An empty caption falls back to the program's name.
  QMessageBox box(box_icon, caption.empty() ? QStringLiteral("Kovalt") : Q(caption), Q(text),
                  set, parent_);
  switch (box.exec()) {
    case QMessageBox::Ok: return Answer::kOk;
    case QMessageBox::Yes: return Answer::kYes;
    case QMessageBox::No: return Answer::kNo;
    // Any other result, such as Cancel or a box closed without pressing a button, counts as
    // Cancel.
    default: return Answer::kCancel;
  }
}

}  // namespace kovalt::gui
