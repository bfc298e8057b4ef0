/*
 * Picks the name a file is saved under before it is replaced. A pattern such as "%s-sav%d" is
 * filled with the file's stem and a number, and the extension is put back after it. Successive
 * numbers are then tried until a name is free, or is older than the name tried before it. When
 * max_count names are all in use, each newer than the last, the first name is reused.
 */
#include "core/archive/save_name.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdint>

namespace kovalt {
namespace {

struct SplitName {
  std::string_view stem;       // up to the extension
  std::string_view extension;  // from the last '.' of the file name on, or empty
};

SplitName Split(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name and is no extension, so "a.b/c" splits
  // into "a.b/c" and "".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return {path, {}};
  }
  return {path.substr(0, dot), path.substr(dot)};
}

// Returns the length of the decimal digits that end stem within its file name.
std::size_t TrailingDigits(std::string_view stem) {
  std::size_t n = 0;
  while (n < stem.size() && stem[stem.size() - 1 - n] >= '0' && stem[stem.size() - 1 - n] <= '9') {
    ++n;
  }
  return n;
}

// Reads digits as a number; false when they overflow.
bool ReadNumber(std::string_view digits, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size();
}

std::string Apply(std::string_view pattern, std::string_view stem, std::uint64_t number) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Only %s and %d are fields; any other '%' is copied as it is.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      out += stem;
      ++i;
    } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
      out += std::to_string(number);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

bool ModificationTime(const std::string& path, timespec& time) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  time = st.st_mtim;
  return true;
}

bool Older(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

std::string RotatedSaveName(std::string_view path, std::string_view pattern, int max_count) {
  const SplitName split = Split(path);
  std::string_view stem = split.stem;
  std::uint64_t k = 0;
  const std::size_t digits = TrailingDigits(stem);
  // A stem ending in a positive number starts the count there: "data3.zip" with "%s-sav%d" gives
  // "data-sav3.zip". A zero or overflowing number stays in the stem, with 0 as the count.
  if (std::uint64_t value = 0;
      digits != 0 && ReadNumber(stem.substr(stem.size() - digits), value) && value > 0) {
    k = value;
    stem.remove_suffix(digits);
  }
  const std::string first = Apply(pattern, stem, k) + std::string(split.extension);

  std::string candidate = first;
  timespec previous{};
  for (int i = 0; i < max_count; ++i) {
    timespec now{};
    if (!ModificationTime(candidate, now)) return candidate;
    // A name older than the one tried before it is where the rotation wrapped around, so it holds
    // the oldest save and is reused.
    if (i > 0 && Older(now, previous)) return candidate;
    previous = now;
    // The next candidate: the number that ends the candidate's stem, raised by one.
    const SplitName parts = Split(candidate);
    const std::size_t n = TrailingDigits(parts.stem);
    std::uint64_t number = 0;
    // Without digits ending the stem there is nothing to count on, so the first name is used.
    if (n == 0 || !ReadNumber(parts.stem.substr(parts.stem.size() - n), number)) break;
    candidate = std::string(parts.stem.substr(0, parts.stem.size() - n)) +
                std::to_string(number + 1) + std::string(parts.extension);
  }
  // Reached once max_count names were tried, when max_count is zero or less, or when counting
  // stopped.
  return first;
}

}  // namespace kovalt
