// The run front end of a form: everything a worker reports reaches the UI thread as a queued
// invocation, or a blocking one where the worker must wait (rows, questions).
#pragma once

#include "core/param/run_front_end.h"

namespace kovalt::gui {

class CKovaltView;

class GuiFrontEnd : public RunFrontEnd {
 public:
  explicit GuiFrontEnd(CKovaltView* view) : view_(view) {}

  // Asks on the UI thread; a worker waits for the answer.
  Answer Ask(std::string_view text, std::string_view caption, QuestionButtons buttons,
             QuestionIcon icon) override;
  // The worker waits while the form shows the row.
  void SendRunResult(std::size_t row_index, std::size_t pending_count) override;
  // Shown while the worker waits as well: the rows array has no lock, so the form reads a row
  // only while its worker cannot move it.
  void PostRunResult(std::size_t row_index, std::size_t pending_count) override;
  void PostRunEnd() override;
  void ShowStatus(std::string_view text, int colour) override;
  void StatusProgress(int op, long long value) override;
  void SetProgress(int position) override;
  // Queued: a worker never waits for the bar.
  void ShowRunProgress(const RunProgressFigures& figures) override;

 private:
  CKovaltView* view_;  // outlives every run: a form with a working run does not close
};

}  // namespace kovalt::gui
