// The run front end of kovalt-cli: status and progress on stderr, questions on the terminal,
// or answered by the stated policy (--yes: go on; no terminal: change nothing further), with
// each policy answer written to the run's log.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/progress_printer.h"
#include "cli/question_policy.h"
#include "core/param/run_front_end.h"
#include "core/param/sync_param.h"

namespace kovalt::cli {

struct FrontEndMode {
  bool terminal = false;    // stdin is a terminal: questions are asked there
  bool assume_yes = false;  // --yes: nothing is asked, every question goes on
  bool progress = false;    // stderr is a terminal and --quiet was not given
};

class TerminalFrontEnd : public RunFrontEnd {
 public:
  TerminalFrontEnd(FrontEndMode mode, std::ostream& err);

  // Binds the front end to a run about to start: its log records the policy answers and its
  // progress figures feed the progress line. Before the worker starts the calls come from this
  // thread.
  void BeginRun(CSyncParam& param);
  // Erases the progress line and lets go of the run; the run's output follows.
  void EndRun();

  // Returns true when questions can only be answered by policy (no terminal, no --yes).
  bool CannotAsk() const { return !mode_.terminal && !mode_.assume_yes; }

  // Outside a run's threads (the confirmations before the worker starts): a policy answer
  // goes to the bound run's log.
  Answer Ask(std::string_view text, std::string_view caption, QuestionButtons buttons,
             QuestionIcon icon) override;
  // From any thread of a run: a policy answer goes to the asking thread's log text.
  Answer AskForRun(std::string_view text, std::string_view caption, QuestionButtons buttons,
                   QuestionIcon icon, std::string& log_text) override;
  void SendRunResult(std::size_t row_index, std::size_t pending_count) override;
  void PostRunResult(std::size_t row_index, std::size_t pending_count) override;
  void PostRunEnd() override {}
  void ShowStatus(std::string_view text, int colour = 0) override;
  void StatusProgress(int op, long long value) override;
  void SetProgress(int position) override;
  void ShowRunProgress(const RunProgressFigures& figures) override;

 private:
  // Asks on the terminal; returns nullopt when no answer came (end of input, interrupt).
  std::optional<Answer> AskTerminal(std::string_view text, std::string_view caption,
                                    QuestionButtons buttons);
  Answer Answered(std::string_view text, std::string_view caption, QuestionButtons buttons,
                  std::string* log_text);
  void LogPolicyAnswer(std::string_view text, Answer answer, std::string* log_text);

  FrontEndMode mode_;
  std::ostream& err_;
  std::mutex mutex_;
  ProgressPrinter progress_;
  CSyncParam* param_ = nullptr;
};

}  // namespace kovalt::cli
