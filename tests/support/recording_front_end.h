// Test support: a RunFrontEnd that records everything a run reports (status texts, both
// progress bars, the run's progress figures, questions, row messages and the end message) and answers questions from a
// script. Calls may come from worker threads; read the records once the run has ended.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/param/run_front_end.h"

namespace kovalt::test {

class RecordingFrontEnd : public RunFrontEnd {
 public:
  struct Question {
    std::string text;
    std::string caption;
    QuestionButtons buttons;
    QuestionIcon icon;
  };
  struct RunResult {
    std::size_t row_index;
    std::size_t pending_count;
    bool sent;  // true for SendRunResult, false for PostRunResult
  };

  // Answers given in order. Once they run out, a question gets the first button of its
  // kind (OK or Yes): the answer that lets a run go on.
  std::deque<Answer> answers;
  // Called with each status text after it is recorded, outside the lock (a test may stop
  // the run from here).
  std::function<void(std::string_view)> on_status;
  // Called with each question's text before it is answered, outside the lock: the run waits
  // meanwhile, as it waits for a person (a test may change files from here).
  std::function<void(std::string_view)> on_question;

  std::vector<Question> questions;
  std::vector<std::pair<std::string, int>> statuses;  // text, colour
  std::vector<std::pair<int, long long>> status_progress;
  std::vector<int> progress;
  std::vector<RunProgressFigures> figures;
  std::vector<std::chrono::steady_clock::time_point> figure_times;  // when each one came
  std::vector<RunResult> run_results;
  int run_ends = 0;

  Answer Ask(std::string_view text, std::string_view caption, QuestionButtons buttons,
             QuestionIcon icon) override {
    if (on_question) {
      std::lock_guard calling(callback_mutex_);
      on_question(text);
    }
    std::lock_guard lock(mutex_);
    questions.push_back({std::string(text), std::string(caption), buttons, icon});
    if (!answers.empty()) {
      const Answer answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return buttons == QuestionButtons::kYesNo || buttons == QuestionButtons::kYesNoCancel
               ? Answer::kYes
               : Answer::kOk;
  }
  void SendRunResult(std::size_t row_index, std::size_t pending_count) override {
    std::lock_guard lock(mutex_);
    run_results.push_back({row_index, pending_count, true});
  }
  void PostRunResult(std::size_t row_index, std::size_t pending_count) override {
    std::lock_guard lock(mutex_);
    run_results.push_back({row_index, pending_count, false});
  }
  void PostRunEnd() override {
    std::lock_guard lock(mutex_);
    ++run_ends;
  }
  void ShowStatus(std::string_view text, int colour) override {
    {
      std::lock_guard lock(mutex_);
      statuses.emplace_back(std::string(text), colour);
    }
    if (on_status) {
      // Helper threads show statuses too: the callbacks run one at a time, as on a real
      // front end.
      std::lock_guard calling(callback_mutex_);
      on_status(text);
    }
  }
  void StatusProgress(int op, long long value) override {
    std::lock_guard lock(mutex_);
    status_progress.emplace_back(op, value);
  }
  void SetProgress(int position) override {
    std::lock_guard lock(mutex_);
    progress.push_back(position);
  }
  void ShowRunProgress(const RunProgressFigures& shown) override {
    std::lock_guard lock(mutex_);
    figures.push_back(shown);
    figure_times.push_back(std::chrono::steady_clock::now());
  }

  // Returns the texts of the questions asked so far.
  std::vector<std::string> QuestionTexts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Question& q : questions) texts.push_back(q.text);
    return texts;
  }

 private:
  mutable std::mutex mutex_;
  std::recursive_mutex callback_mutex_;  // a callback may lead to another
};

}  // namespace kovalt::test
