/*
 * Greedy word wrap. It splits on single spaces, measures each word by display width, and starts a
 * new line indented by indent when the space and the next word would pass width. first_column is
 * where the first line already starts.
 */
#include "cli/text_wrap.h"

#include "cli/display_width.h"

namespace kovalt::cli {

std::string WrapText(std::string_view text, std::size_t first_column, std::size_t indent,
                     std::size_t width) {
  std::string out;
  std::size_t column = first_column;
  bool line_empty = true;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    // Runs of spaces give empty words, which are skipped, so they collapse into one space.
    if (word.empty()) continue;
    const std::size_t word_width = DisplayWidth(word);
    // With width 20 at column 15, a 5-wide word needs 21 columns and wraps. A word wider than
    // width on an empty line stays whole.
    if (!line_empty && column + 1 + word_width > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word_width;
    line_empty = false;
  }
  return out;
}

}  // namespace kovalt::cli
