// The progress line on stderr while a run works: phase, entries of the base folder, rows done
// of the pairs to do, bytes copied with their rate, and the time left. Drawn over itself on
// one terminal line, at most ten times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kovalt::cli {

class ProgressPrinter {
 public:
  // enabled is false when stderr is not a terminal or --quiet was given: nothing is drawn.
  ProgressPrinter(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}

  // Starts the line of a new run; label names its work once the scan is over ("同期").
  void Start(std::string_view label);
  // A status text of the run: the scan's "データ収集中: folder" names the phase.
  void Status(std::string_view text);
  // The run's progress bar, 0 to 100.
  void Position(int percent);
  // The base folder's entry count and the pairs to do, once the base is listed.
  void Totals(std::int64_t base_entries, std::int64_t pairs);
  // A row of a run that changes files was done: its count and, for a copy, its bytes.
  void RowDone(std::size_t rows_done, std::uint64_t bytes_copied);
  // Erases the line, so that other text can be written; the next update draws it again.
  void Clear();

 private:
  void Draw();

  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point last_draw_{};
  std::chrono::steady_clock::time_point first_row_{};  // rate and time left count from here
  std::string label_;
  std::string phase_;
  int percent_ = 0;
  std::int64_t base_entries_ = -1;
  std::int64_t pairs_ = 0;
  std::size_t rows_done_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace kovalt::cli
