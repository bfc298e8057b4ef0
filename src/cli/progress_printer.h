// The progress line on stderr while a run works: phase, the whole run's percentage, the time
// left, entries listed or pairs done of the pairs to do, files changed, and bytes copied with
// their rate. Drawn over itself on one terminal line, at most ten times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "core/param/run_progress_figures.h"

namespace kovalt::cli {

class ProgressPrinter {
 public:
  // enabled is false when stderr is not a terminal or --quiet was given: nothing is drawn.
  ProgressPrinter(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}

  // Starts the line of a new run; label names its work once the scan is over ("同期");
  // removing: the files it changes are removed, not copied.
  void Start(std::string_view label, bool removing);
  // A status text of the run: the scan's "データ収集中: folder" names the phase.
  void Status(std::string_view text);
  // The run's figures.
  void Figures(const RunProgressFigures& figures);
  // Erases the line, so that other text can be written; the next update draws it again.
  void Clear();

  // Returns the line the figures make (without the terminal's control characters), with
  // working_seconds the time since the first byte was copied.
  static std::string Line(std::string_view phase, const RunProgressFigures& figures,
                          bool removing, double working_seconds);

 private:
  void Draw();

  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  bool removing_ = false;
  std::chrono::steady_clock::time_point last_draw_{};
  std::chrono::steady_clock::time_point first_bytes_{};  // the byte rate counts from here
  std::string label_;
  std::string phase_;
  RunProgressFigures figures_;
};

}  // namespace kovalt::cli
