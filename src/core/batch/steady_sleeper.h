// The batch runner's waits on the steady clock, cut short by a stop request.
#pragma once

#include "core/batch/batch_sleeper.h"

namespace kovalt {

class SteadySleeper : public BatchSleeper {
 public:
  bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) override;
};

}  // namespace kovalt
