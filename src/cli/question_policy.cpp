/*
 * Chooses an answer from the question's buttons under the given policy. The text is ignored; only
 * the path-length caption changes the choice.
 */
#include "cli/question_policy.h"

#include "core/scan/scan_messages.h"

namespace kovalt::cli {

Answer PolicyAnswer(AnswerPolicy policy, std::string_view /*text*/, std::string_view caption,
                    QuestionButtons buttons, bool executing) {
  const bool path_too_long = caption == kPathTooLongCaption;
  if (policy == AnswerPolicy::kProceed) {
    // Here, Cancel skips one subfolder, whereas OK would stop the whole run.
    if (path_too_long) return Answer::kCancel;
    switch (buttons) {
      case QuestionButtons::kOk:
      case QuestionButtons::kOkCancel:
        return Answer::kOk;
      case QuestionButtons::kYesNo:
      case QuestionButtons::kYesNoCancel:
        return Answer::kYes;
    }
    return Answer::kOk;
  }
  // When changing nothing further, a run that changes files is stopped with OK; any other run
  // skips the subfolder.
  if (path_too_long) return executing ? Answer::kOk : Answer::kCancel;
  switch (buttons) {
    case QuestionButtons::kOk:
      return Answer::kOk;
    case QuestionButtons::kOkCancel:
    case QuestionButtons::kYesNoCancel:
      return Answer::kCancel;
    case QuestionButtons::kYesNo:
      return Answer::kNo;
  }
  // The fallbacks after each switch cover a buttons value that no case names.
  return Answer::kCancel;
}

std::string_view AnswerName(Answer answer) {
  switch (answer) {
    case Answer::kOk:
      return "OK";
    case Answer::kCancel:
      return "Cancel";
    case Answer::kYes:
      return "Yes";
    case Answer::kNo:
      return "No";
  }
  return "?";
}

}  // namespace kovalt::cli
