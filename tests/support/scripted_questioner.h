// Test support: a Questioner that records every question and gives scripted answers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/settings/question.h"

namespace kovalt::test {

class ScriptedQuestioner : public Questioner {
 public:
  struct Asked {
    std::string text;
    std::string caption;
  };

  // Answers given in order; kOk once they run out.
  std::deque<Answer> answers;
  std::vector<Asked> asked;

  Answer Ask(std::string_view text, std::string_view caption, QuestionButtons,
             QuestionIcon) override {
    asked.push_back({std::string(text), std::string(caption)});
    if (answers.empty()) return Answer::kOk;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace kovalt::test
