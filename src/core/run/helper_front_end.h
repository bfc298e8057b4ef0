// The front end a run's helper thread reports to: questions and status texts reach the user;
// the row messages stay with the worker thread, which alone knows the rows' final places, and
// the run's progress reaches the user through the run's shared counts (CSyncParam::progress).
#pragma once

#include "core/param/run_front_end.h"

namespace kovalt {

class HelperFrontEnd : public RunFrontEnd {
 public:
  explicit HelperFrontEnd(RunFrontEnd* inner) : inner_(inner) {}
  Answer Ask(std::string_view text, std::string_view caption, QuestionButtons buttons,
             QuestionIcon icon) override {
    return inner_ ? inner_->Ask(text, caption, buttons, icon) : Answer::kCancel;
  }
  Answer AskForRun(std::string_view text, std::string_view caption, QuestionButtons buttons,
                   QuestionIcon icon, std::string& log_text) override {
    return inner_ ? inner_->AskForRun(text, caption, buttons, icon, log_text) : Answer::kCancel;
  }
  void ShowStatus(std::string_view text, int colour) override {
    if (inner_) inner_->ShowStatus(text, colour);
  }
  void StatusProgress(int, long long) override {}
  void SetProgress(int) override {}
  void ShowRunProgress(const RunProgressFigures&) override {}
  void SendRunResult(std::size_t, std::size_t) override {}
  void PostRunResult(std::size_t, std::size_t) override {}
  void PostRunEnd() override {}

 private:
  RunFrontEnd* inner_;
};

}  // namespace kovalt
