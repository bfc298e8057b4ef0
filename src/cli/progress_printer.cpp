#include "cli/progress_printer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "cli/display_width.h"

namespace kovalt::cli {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kPhaseColumns = 32;

std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

std::string Bytes(double bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

std::string Duration(double seconds) {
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
    if (DisplayWidth(out) + DisplayWidth(ch) > columns) break;
    out += ch;
    i = next;
  }
  return out;
}

std::size_t TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

void ProgressPrinter::Start(std::string_view label) {
  label_ = label;
  start_ = Clock::now();
  last_draw_ = {};
  phase_.clear();
  percent_ = 0;
  base_entries_ = -1;
  pairs_ = 0;
  rows_done_ = 0;
  bytes_ = 0;
}

void ProgressPrinter::Status(std::string_view text) {
  // The scan names the folder it lists; after it, outcome texts of single rows would flicker
  // past, so the run's own name stands for the phase.
  phase_ = text.starts_with("データ収集中") ? std::string(text) : label_;
  Draw();
}

void ProgressPrinter::Position(int percent) {
  percent_ = percent;
  Draw();
}

void ProgressPrinter::Totals(std::int64_t base_entries, std::int64_t pairs) {
  base_entries_ = base_entries;
  pairs_ = pairs;
}

void ProgressPrinter::RowDone(std::size_t rows_done, std::uint64_t bytes_copied) {
  if (rows_done_ == 0) first_row_ = Clock::now();
  rows_done_ = rows_done;
  bytes_ += bytes_copied;
  phase_ = label_;
  Draw();
}

void ProgressPrinter::Clear() {
  if (!enabled_ || !shown_) return;
  err_ << "\r\x1b[K" << std::flush;
  shown_ = false;
  last_draw_ = {};
}

void ProgressPrinter::Draw() {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - last_draw_ < kRedrawInterval) return;
  last_draw_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double working = std::chrono::duration<double>(now - first_row_).count();

  std::string line = Cut(phase_, kPhaseColumns);
  line += "  " + std::to_string(percent_) + "%";
  if (base_entries_ >= 0) line += "  base " + Grouped(static_cast<std::uint64_t>(base_entries_));
  if (rows_done_ > 0) {
    line += "  rows " + Grouped(rows_done_);
    if (pairs_ > 0) line += "/" + Grouped(static_cast<std::uint64_t>(pairs_));
  }
  if (bytes_ > 0) {
    line += "  " + Bytes(static_cast<double>(bytes_)) + " copied";
    if (working > 0.5) line += ", " + Bytes(static_cast<double>(bytes_) / working) + "/s";
  }
  // A run that changes files counts its rows against the pairs to do; a checking run has
  // only its progress bar.
  double left = -1;
  if (rows_done_ > 0 && pairs_ > 0 && working >= 1.0) {
    const double done = static_cast<double>(rows_done_);
    left = working * std::max(0.0, static_cast<double>(pairs_) - done) / done;
  } else if (rows_done_ == 0 && percent_ > 0 && percent_ < 100 && elapsed >= 1.0) {
    left = elapsed * (100 - percent_) / percent_;
  }
  if (left >= 0) line += "  " + Duration(left) + " left";
  err_ << "\r" << Cut(line, TerminalColumns() - 1) << "\x1b[K" << std::flush;
  shown_ = true;
}

}  // namespace kovalt::cli
