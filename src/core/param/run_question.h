// Asking the user something during a run, from the worker or any of its helper threads.
#pragma once

#include <mutex>
#include <string_view>

#include "core/param/run_front_end.h"
#include "core/param/sync_param.h"

namespace kovalt {

// Asks through the run's front end, one question of the run at a time; a policy answer is
// logged in the asking thread's log text. Without a front end the answer is Cancel.
inline Answer AskInRun(CSyncParam& p, std::string_view text, std::string_view caption,
                       QuestionButtons buttons, QuestionIcon icon) {
  if (p.front_end == nullptr) return Answer::kCancel;
  std::unique_lock<std::mutex> lock;
  if (p.question_lock) lock = std::unique_lock(*p.question_lock);
  return p.front_end->AskForRun(text, caption, buttons, icon, p.log_text);
}

}  // namespace kovalt
