/*
 * Serves a sync run on the command line: status and progress go through a ProgressPrinter on err,
 * and questions are asked on stdin when it is a terminal and --yes was not given. Otherwise
 * PolicyAnswer decides the question, and the answer is reported on err and written to a log text.
 * BeginRun binds the CSyncParam whose log and execute flag the questions use, and EndRun unbinds
 * it. Every public method with a body locks mutex_, so questions and status from run threads never
 * interleave. The progress line is cleared before any question, notice or warning is written.
 */
#include "cli/terminal_front_end.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "cli/terminal_text.h"
#include "core/param/run_log.h"

namespace kovalt::cli {
namespace {

// Returns one line typed on fd, or nullopt at the end of input or when a signal interrupted
// the read (Ctrl+C while a question waits).
std::optional<std::string> ReadLine(int fd) {
  // One byte per read call consumes nothing past the newline; a trailing '\r' stays in the line.
  std::string line;
  char ch = 0;
  for (;;) {
    const ssize_t got = ::read(fd, &ch, 1);
    if (got < 0) return std::nullopt;  // EINTR included: an interrupt ends the question
    // At end of input a partial line is still returned, but an empty one gives nullopt, so end of
    // input at an empty prompt ends the question.
    if (got == 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (ch == '\n') return line;
    line += ch;
  }
}

// kOk, and any value not listed, shows only the OK choice.
std::string_view Choices(QuestionButtons buttons) {
  switch (buttons) {
    case QuestionButtons::kOkCancel:
      return "[o]K / [c]ancel";
    case QuestionButtons::kYesNo:
      return "[y]es / [n]o";
    case QuestionButtons::kYesNoCancel:
      return "[y]es / [n]o / [c]ancel";
    case QuestionButtons::kOk:
      break;
  }
  return "[o]K";
}

std::optional<Answer> ParseChoice(std::string_view typed, QuestionButtons buttons) {
  // Leading spaces are skipped; a blank reply gives nullopt, so AskTerminal prompts again.
  const auto first = std::find_if(typed.begin(), typed.end(), [](char c) { return c != ' '; });
  if (first == typed.end()) return std::nullopt;
  // Setting bit 0x20 lowers ASCII letters ('Y' becomes 'y'). Only the first non-space character
  // counts, so "yes" and "y" read alike.
  const char c = static_cast<char>(*first | 0x20);  // ASCII lower case
  switch (buttons) {
    case QuestionButtons::kOkCancel:
      // OK/Cancel also takes y and n, so a yes/no habit still works.
      if (c == 'o' || c == 'y') return Answer::kOk;
      if (c == 'c' || c == 'n') return Answer::kCancel;
      break;
    case QuestionButtons::kYesNo:
      if (c == 'y') return Answer::kYes;
      if (c == 'n') return Answer::kNo;
      break;
    case QuestionButtons::kYesNoCancel:
      if (c == 'y') return Answer::kYes;
      if (c == 'n') return Answer::kNo;
      if (c == 'c') return Answer::kCancel;
      break;
    case QuestionButtons::kOk:
      // For a notice any reply confirms.
      return Answer::kOk;
  }
  return std::nullopt;
}

// Folds a multi-line message into one line for the report and log lines.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(FrontEndMode mode, std::ostream& err)
    : mode_(mode), err_(err), progress_(err, mode.progress) {}

void TerminalFrontEnd::BeginRun(CSyncParam& param) {
  std::lock_guard lock(mutex_);
  param_ = &param;
  // The index adds 2 for a delete list and 1 when executing; a delete-kind run that executes gets
  // index 3.
  static constexpr std::string_view kLabels[] = {"比較", "同期", "削除対象確認", "増分削除"};
  const bool delete_kind = param.list_kind == kListDelete;
  progress_.Start(kLabels[(delete_kind ? 2 : 0) + (param.execute != 0 ? 1 : 0)], delete_kind);
}

void TerminalFrontEnd::EndRun() {
  std::lock_guard lock(mutex_);
  progress_.Clear();
  param_ = nullptr;  // the run's context ends with it; later questions log nowhere
}

Answer TerminalFrontEnd::Ask(std::string_view text, std::string_view caption,
                             QuestionButtons buttons, QuestionIcon /*icon*/) {
  std::lock_guard lock(mutex_);
  // With no bound run there is no log, so a policy answer is only reported on err.
  return Answered(text, caption, buttons, param_ != nullptr ? &param_->log_text : nullptr);
}

Answer TerminalFrontEnd::AskForRun(std::string_view text, std::string_view caption,
                                   QuestionButtons buttons, QuestionIcon /*icon*/,
                                   std::string& log_text) {
  std::lock_guard lock(mutex_);
  return Answered(text, caption, buttons, &log_text);
}

Answer TerminalFrontEnd::Answered(std::string_view text, std::string_view caption,
                                  QuestionButtons buttons, std::string* log_text) {
  progress_.Clear();
  // Notices never wait for input, even on a terminal; they are shown and answered kOk.
  if (buttons == QuestionButtons::kOk) {
    // A notice: there is nothing to choose, so it is shown and the run goes on.
    err_ << "kovalt-cli: ";
    if (!caption.empty()) err_ << TerminalText(caption) << '\n';
    err_ << TerminalText(text) << '\n' << std::flush;
    return Answer::kOk;
  }
  if (mode_.terminal && !mode_.assume_yes) {
    // When the terminal gives no answer (end of input or interrupt), the question falls through to
    // the policy below.
    if (auto answer = AskTerminal(text, caption, buttons)) return *answer;
  }
  // This tells PolicyAnswer whether the bound run executes; with no bound run it counts as not
  // executing.
  const bool executing = param_ != nullptr && param_->execute != 0;
  const AnswerPolicy policy =
      mode_.assume_yes ? AnswerPolicy::kProceed : AnswerPolicy::kChangeNothing;
  // --yes maps to kProceed and everything else to kChangeNothing, including a terminal that gave
  // no answer.
  const Answer answer = PolicyAnswer(policy, text, caption, buttons, executing);
  err_ << "kovalt-cli: "
       << TerminalText(OneLine(caption.empty() ? text
                                               : std::string(caption) + " " + std::string(text)))
       << " -> " << AnswerName(answer) << (mode_.assume_yes ? " (--yes)" : " (no terminal)")
       << '\n'
       << std::flush;
  // The log names the caption when there is one, else the text.
  LogPolicyAnswer(caption.empty() ? text : caption, answer, log_text);
  return answer;
}

std::optional<Answer> TerminalFrontEnd::AskTerminal(std::string_view text,
                                                    std::string_view caption,
                                                    QuestionButtons buttons) {
  // A blank line first parts the question from the output before it.
  err_ << '\n';
  if (!caption.empty()) err_ << TerminalText(caption) << '\n';
  err_ << TerminalText(text) << '\n';
  // Unrecognised replies prompt again; only a choice or a lost input ends the loop.
  for (;;) {
    err_ << Choices(buttons) << "? " << std::flush;
    const std::optional<std::string> line = ReadLine(STDIN_FILENO);
    if (!line) {
      err_ << '\n';
      return std::nullopt;
    }
    if (auto answer = ParseChoice(*line, buttons)) return answer;
  }
}

void TerminalFrontEnd::LogPolicyAnswer(std::string_view text, Answer answer,
                                       std::string* log_text) {
  // A null log, as from Ask with no bound run, records nothing.
  if (log_text == nullptr) return;
  std::string line = "kovalt-cli answered without asking (";
  line += mode_.assume_yes ? "--yes" : "no terminal";
  line += "): ";
  line += OneLine(text);
  line += " -> ";
  line += AnswerName(answer);
  LogLine(*log_text, line);
}

void TerminalFrontEnd::SendRunResult(std::size_t /*row_index*/, std::size_t /*pending_count*/) {}

void TerminalFrontEnd::PostRunResult(std::size_t /*row_index*/, std::size_t /*pending_count*/) {}

void TerminalFrontEnd::ShowStatus(std::string_view text, int colour) {
  std::lock_guard lock(mutex_);
  // A nonzero colour prints a separate warning line after clearing progress; colour 0 goes to the
  // progress printer's status.
  if (colour != 0) {
    // A coloured status is a warning the user must see, progress line or not.
    progress_.Clear();
    err_ << "kovalt-cli: " << TerminalText(text) << '\n' << std::flush;
    return;
  }
  progress_.Status(text);
}

void TerminalFrontEnd::StatusProgress(int /*op*/, long long /*value*/) {}

// The form's bar is emptied and filled around a run; the line follows the run's figures.
void TerminalFrontEnd::SetProgress(int /*position*/) {}

// Figures go to the progress line under the same lock as questions, so a redraw cannot split a
// prompt.
void TerminalFrontEnd::ShowRunProgress(const RunProgressFigures& figures) {
  std::lock_guard lock(mutex_);
  progress_.Figures(figures);
}

}  // namespace kovalt::cli
