// What a run reports to its front end: the messages of the main form and main frame, status
// texts, the two progress bars, and questions. The desktop program implements it with queued
// and blocking invocations on its UI thread; the CLI on the terminal; tests with a recorder.
// Row messages and the progress bar come from the run's worker thread; questions and status
// texts also come from its helper threads, so an implementation takes those from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/param/run_progress_figures.h"
#include "core/settings/question.h"

namespace kovalt {

// Window message numbers kept as the identifiers of the events.
inline constexpr unsigned kWmRowAction = 0x478;   // WM_ROW_ACTION
inline constexpr unsigned kWmRunResult = 0x479;   // WM_RUN_RESULT
inline constexpr unsigned kWmAppendFolder = 0x47A;
inline constexpr unsigned kWmMultiExec = 0x47C;   // WM_MULTI_EXEC
inline constexpr unsigned kWmMultiStep = 0x47D;   // WM_MULTI_STEP
inline constexpr unsigned kWmStatusProgress = 0x47E;
inline constexpr unsigned kWmStatusText = 0x483;

class RunFrontEnd : public Questioner {
 public:
  // A question asked during a run, by the thread whose part of the run log is log_text: a
  // front end that answers by itself (a stated policy) records the answer there, so that the
  // line takes its place among that thread's lines. The run asks one question at a time.
  virtual Answer AskForRun(std::string_view text, std::string_view caption,
                           QuestionButtons buttons, QuestionIcon icon, std::string& log_text) {
    (void)log_text;
    return Ask(text, caption, buttons, icon);
  }

  // WM_RUN_RESULT: a row was added or changed; pending_count is the number of entries in the
  // pending rows list, the row to show being the last one. Sent: returns once it is shown.
  virtual void SendRunResult(std::size_t row_index, std::size_t pending_count) = 0;
  // The same, posted: returns at once.
  virtual void PostRunResult(std::size_t row_index, std::size_t pending_count) = 0;
  // WM_RUN_RESULT with lParam 0, posted: the run has ended.
  virtual void PostRunEnd() = 0;

  // Message 0x483: a status bar text with a colour code (0 normal).
  virtual void ShowStatus(std::string_view text, int colour = 0) = 0;

  // Message 0x47E: the status bar's progress pane: 0 start with a total, 1 set the amount
  // done, other values remove it.
  virtual void StatusProgress(int op, long long value) = 0;

  // The form's progress bar (control 1054), range 0 to 100: emptied when a run starts, filled
  // and emptied again when it ends.
  virtual void SetProgress(int position) = 0;

  // The whole run's progress while it works, at most every few hundredths of a second: its
  // percentage only grows and reaches 100 as the run ends. Comes from any thread of the run,
  // one call at a time. The form's bar follows the percentage unless a front end shows more.
  virtual void ShowRunProgress(const RunProgressFigures& figures) {
    SetProgress(static_cast<int>(figures.percent));
  }
};

}  // namespace kovalt
