/*
 * Asks the OK/Cancel questions that come before runs which change files. Every entry point clears
 * the stop flag, then asks through the Questioner.
 */
#include "core/run/confirmations.h"

#include <string>

namespace kovalt {

namespace {

bool AskOkCancel(Questioner& q, std::string_view text) {
  return q.Ask(text, "", QuestionButtons::kOkCancel, QuestionIcon::kQuestion) == Answer::kOk;
}

bool Confirm(CSyncParam& param, std::int32_t& list_edited, bool confirm, Questioner& q,
             std::string_view question) {
  // The stop flag is cleared even when confirm is false and no question is asked.
  param.stop->store(0);
  if (!confirm) return true;
  // Cancel on the edited-list question returns false and leaves list_edited at 1. The run question
  // is asked only after OK.
  if (list_edited == 1) {
    if (!AskOkCancel(q, kListEditedQuestion)) return false;
    list_edited = 0;
  }
  return AskOkCancel(q, std::string(question) + std::string(kAreYouSure));
}

}  // namespace

bool ConfirmSynchronise(CSyncParam& param, std::int32_t& list_edited, bool confirm,
                        Questioner& q) {
  // The option bit chooses whether the question also mentions copying files that are missing.
  const bool copy_missing = (param.option_flags & kOptDuplicateCopy) != 0;
  return Confirm(param, list_edited, confirm, q, copy_missing ? kSyncQuestionWithCopy : kSyncQuestion);
}

bool ConfirmIncrementalDelete(CSyncParam& param, std::int32_t& list_edited, bool confirm,
                              Questioner& q) {
  return Confirm(param, list_edited, confirm, q, kDeleteQuestion);
}

bool ConfirmListSync(CSyncParam& param, Questioner& q) {
  param.stop->store(0);
  return AskOkCancel(q, std::string(kListSyncQuestion) + std::string(kAreYouSure));
}

}  // namespace kovalt
