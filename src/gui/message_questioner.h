// Questions as message boxes on the UI thread.
#pragma once

#include <QWidget>
#include <QPointer>

#include "core/settings/question.h"

namespace kovalt::gui {

class MessageQuestioner : public Questioner {
 public:
  // Boxes are centred on parent (the main frame), which may be set later.
  void SetParent(QWidget* parent) { parent_ = parent; }

  // Shows a modal message box; call on the UI thread only.
  Answer Ask(std::string_view text, std::string_view caption, QuestionButtons buttons,
             QuestionIcon icon) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace kovalt::gui
