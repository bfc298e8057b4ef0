// Wall-clock timing shared by the benchmark programs that time whole runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace kovalt::bench {

// Returns the seconds work took.
inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns the median of values (the upper one of an even count).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace kovalt::bench
