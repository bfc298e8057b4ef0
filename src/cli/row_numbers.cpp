/*
 * Parses the --rows text into sorted, distinct 0-based row indexes, checking each number against
 * the saved row count; Number turns one piece into a number, and ParseRowNumbers splits the text
 * and collects the ranges.
 */
#include "cli/row_numbers.h"

#include <charconv>
#include <set>

namespace kovalt::cli {
namespace {

std::optional<std::size_t> Number(std::string_view text) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "", "3x" and a value too large for size_t all give nullopt.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::vector<std::size_t>> ParseRowNumbers(std::string_view text, std::size_t count,
                                                        std::string& error) {
  std::set<std::size_t> rows;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const std::size_t dash = part.find('-');
    const std::optional<std::size_t> first = Number(part.substr(0, dash));
    const std::optional<std::size_t> last =
        dash == std::string_view::npos ? first : Number(part.substr(dash + 1));
    if (!first || !last || *first > *last) {
      error = "--rows: not a row number or range: " + std::string(part);
      return std::nullopt;
    }
    if (*first < 1 || *last > count) {
      error = "--rows: " + std::string(part) + " is not among the saved rows (1 to " +
              std::to_string(count) + ")";
      return std::nullopt;
    }
    // Numbers are 1-based and stored less one, and the set drops repeats: "3,2-4" with count 9
    // gives {1, 2, 3}.
    for (std::size_t n = *first; n <= *last; ++n) rows.insert(n - 1);
  }
  if (rows.empty()) {
    error = "--rows names no row";
    return std::nullopt;
  }
  return std::vector<std::size_t>(rows.begin(), rows.end());
}

}  // namespace kovalt::cli
