// The question interface: how the core asks the user something (a message box on the
// desktop, a prompt or a stated policy on the command line) without knowing the front end.
#pragma once

#include <string_view>

namespace kovalt {

enum class QuestionIcon { kNone, kInformation, kQuestion, kExclamation, kStop };
enum class QuestionButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class Answer { kOk, kCancel, kYes, kNo };

class Questioner {
 public:
  virtual ~Questioner() = default;
  // Shows text under caption and returns the user's answer. Blocks only the calling thread.
  virtual Answer Ask(std::string_view text, std::string_view caption, QuestionButtons buttons,
                     QuestionIcon icon) = 0;
};

}  // namespace kovalt
