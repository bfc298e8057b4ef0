// How kovalt-cli answers a question it cannot put to a person: with --yes the choice that
// lets the run go on; without a terminal the choice that changes nothing further.
#pragma once

#include <string_view>

#include "core/settings/question.h"

namespace kovalt::cli {

enum class AnswerPolicy {
  kProceed,        // --yes
  kChangeNothing,  // no terminal and no --yes
};

// Returns the answer the policy gives to a question. Most questions go on with OK or Yes;
// the path-length box (268) is the exception: its OK stops the whole run, Cancel skips one
// subfolder. Changing nothing further means Cancel or No, and for the path-length box in a
// run that changes files, stopping the run (a skipped base subfolder would make its
// counterparts look absent). executing is true for the runs that change files.
Answer PolicyAnswer(AnswerPolicy policy, std::string_view text, std::string_view caption,
                    QuestionButtons buttons, bool executing);

// Returns the English name of an answer as the log and the terminal show it ("OK", "Cancel").
std::string_view AnswerName(Answer answer);

}  // namespace kovalt::cli
