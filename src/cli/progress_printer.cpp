/*
 * Draws one progress line on stderr. Start resets the state for a run; Status and Figures store
 * the phase text and figures, and both call Draw, which redraws at most once per 100 ms except in
 * the done phase. Line builds the text, Cut trims it to the terminal's width, and Clear erases it
 * with a carriage return and erase-to-end-of-line so other output can follow. first_bytes_ marks
 * when the copied bytes first turn non-zero and is the start of the byte rate.
 */
#include "cli/progress_printer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "cli/display_width.h"
#include "cli/terminal_text.h"

namespace kovalt::cli {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kPhaseColumns = 32;

std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Commas are inserted from the right; for example, 1234567 becomes 1234,567 and then 1,234,567.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

std::string Bytes(double bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  // Division stops at TiB; bytes show no decimals, other units one, so 1536 gives 1.5 KiB.
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

std::string Duration(double seconds) {
  // Rounds to the nearest second; for example, 3725 gives 1:02:05 and 59.6 gives 1:00.
  const long long s = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  }
  return text;
}

// Returns text cut to at most columns terminal columns, whole characters only.
std::string Cut(std::string_view text, std::size_t columns) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    const std::string_view ch = text.substr(i, next - i);
    // The text kept so far is measured again each time, and the loop stops at the first character
    // that would not fit.
    if (DisplayWidth(out) + DisplayWidth(ch) > columns) break;
    out += ch;
    i = next;
  }
  return out;
}

std::size_t TerminalColumns() {
  winsize size{};
  // Falls back to 80 columns when stderr reports no window size.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

void ProgressPrinter::Start(std::string_view label, bool removing) {
  label_ = label;
  removing_ = removing;
  last_draw_ = {};
  first_bytes_ = {};
  phase_.clear();
  figures_ = {};
}

void ProgressPrinter::Status(std::string_view text) {
  // The scan names the folder it lists; after it, outcome texts of single rows would flicker
  // past, so the run's own name stands for the phase.
  phase_ = text.starts_with("データ収集中") && figures_.phase == RunPhase::kListing
               ? std::string(text)
               : label_;
  Draw();
}

void ProgressPrinter::Figures(const RunProgressFigures& figures) {
  // The rate's start is set when bytes first appear; Start clears figures_, so this happens once
  // per run.
  if (figures_.bytes_copied == 0 && figures.bytes_copied > 0) first_bytes_ = Clock::now();
  // Once listing ends, the phase goes back to the label.
  if (figures.phase != RunPhase::kListing) phase_ = label_;
  figures_ = figures;
  Draw();
}

void ProgressPrinter::Clear() {
  if (!enabled_ || !shown_) return;
  err_ << "\r\x1b[K" << std::flush;
  shown_ = false;
  // Resetting the time lets the next update draw at once.
  last_draw_ = {};
}

std::string ProgressPrinter::Line(std::string_view phase, const RunProgressFigures& f,
                                  bool removing, double working_seconds) {
  // The phase names the folder being listed: a name of the tree.
  std::string line = Cut(TerminalText(phase, /*keep_line_breaks=*/false), kPhaseColumns);
  line += "  " + std::to_string(static_cast<int>(f.percent)) + "%";
  // The time left comes first: a narrow terminal cuts the line's end.
  if (f.seconds_left >= 0) line += "  " + Duration(f.seconds_left) + " left";
  if (f.phase == RunPhase::kListing) {
    line += "  listed " + Grouped(static_cast<std::uint64_t>(f.listed));
  } else {
    line += "  pairs " + Grouped(static_cast<std::uint64_t>(f.pairs_done)) + "/" +
            Grouped(static_cast<std::uint64_t>(f.pairs_total));
  }
  if (f.changed > 0) {
    line += "  " + Grouped(static_cast<std::uint64_t>(f.changed)) +
            (removing ? " removed" : " copied");
  }
  if (f.bytes_copied > 0) {
    line += "  " + Bytes(static_cast<double>(f.bytes_copied));
    // The rate is shown only after half a second of copying.
    if (working_seconds > 0.5) {
      line += ", " + Bytes(static_cast<double>(f.bytes_copied) / working_seconds) + "/s";
    }
  }
  return line;
}

void ProgressPrinter::Draw() {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // The done phase bypasses the interval check, so the final figures are always drawn.
  if (now - last_draw_ < kRedrawInterval && figures_.phase != RunPhase::kDone) return;
  last_draw_ = now;
  const double working =
      figures_.bytes_copied > 0 ? std::chrono::duration<double>(now - first_bytes_).count() : 0;
  const std::string line = Line(phase_.empty() ? label_ : phase_, figures_, removing_, working);
  // The line is cut one column short of the width, so it never fills the whole row.
  err_ << "\r" << Cut(line, TerminalColumns() - 1) << "\x1b[K" << std::flush;
  shown_ = true;
}

}  // namespace kovalt::cli
