/*
 * Checks the answer PolicyAnswer gives to each kind of question when no one answers at a terminal,
 * under both kProceed and kChangeNothing. A question is identified by its text, caption and
 * buttons, and by whether the run is executing, so the same text can get different answers in a
 * compare and in a synchronise.
 */
#include "cli/question_policy.h"

#include <gtest/gtest.h>

#include <string>

#include "core/run/confirmations.h"
#include "core/run/delete_thread.h"
#include "core/scan/scan_messages.h"

namespace kovalt::cli {
namespace {

// with_yes is expected under kProceed and without_terminal under kChangeNothing. executing
// separates a run that changes files from a compare.
struct PolicyCase {
  const char* what;
  std::string text;
  std::string caption;
  QuestionButtons buttons;
  bool executing;
  Answer with_yes;
  Answer without_terminal;
};

// The path-length question shows that the answer depends on executing. Under kChangeNothing a
// compare skips the subfolder with Cancel, but a synchronise stops with OK. Under kProceed both
// skip it with Cancel.
TEST(QuestionPolicyTest, YesGoesOnAndNoTerminalChangesNothingFurther) {
  const PolicyCase cases[] = {
      {"confirmation of a synchronise", std::string(kSyncQuestion) + std::string(kAreYouSure),
       "", QuestionButtons::kOkCancel, true, Answer::kOk, Answer::kCancel},
      {"read-only destination (195)", "処理対象(a.txt)のファイルは読み取り専用属性を持っています。", "",
       QuestionButtons::kOkCancel, true, Answer::kOk, Answer::kCancel},
      {"subfolder removal (197)", "/old のサブフォルダを削除しますか？", "",
       QuestionButtons::kYesNo, true, Answer::kYes, Answer::kNo},
      {"depth guard (272): No stops", "サブフォルダの深さが101を越えました。続けますか？", "",
       QuestionButtons::kYesNo, false, Answer::kYes, Answer::kNo},
      // OK of the path-length box stops the whole run, Cancel skips one subfolder.
      {"path too long (268) in a compare", "x\n" + std::string(kPathTooLongText),
       std::string(kPathTooLongCaption), QuestionButtons::kOkCancel, false, Answer::kCancel,
       Answer::kCancel},
      {"path too long (268) in a synchronise", "x\n" + std::string(kPathTooLongText),
       std::string(kPathTooLongCaption), QuestionButtons::kOkCancel, true, Answer::kCancel,
       Answer::kOk},
      {"a notice", std::string(kCabDeleteWarning), std::string(kCabDeleteWarningTitle),
       QuestionButtons::kOk, true, Answer::kOk, Answer::kOk},
  };
  // Each case is checked under both policies, and what labels any failure.
  for (const PolicyCase& c : cases) {
    EXPECT_EQ(PolicyAnswer(AnswerPolicy::kProceed, c.text, c.caption, c.buttons, c.executing),
              c.with_yes)
        << c.what;
    EXPECT_EQ(
        PolicyAnswer(AnswerPolicy::kChangeNothing, c.text, c.caption, c.buttons, c.executing),
        c.without_terminal)
        << c.what;
  }
}

}  // namespace
}  // namespace kovalt::cli
