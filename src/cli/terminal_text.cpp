/*
 * Copies text byte by byte, turning C0 controls, DEL and the UTF-8 forms of C1 controls into '?'.
 * Other bytes are kept, so other multibyte characters pass through unchanged.
 */
#include "cli/terminal_text.h"

namespace kovalt::cli {

std::string TerminalText(std::string_view text, bool keep_line_breaks) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A newline is kept only with keep_line_breaks; tab and CR always become '?'.
    if ((byte < 0x20 && !(byte == '\n' && keep_line_breaks)) || byte == 0x7F) {
      shown += '?';
    } else if (byte == 0xC2 && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
      // A 0xC2 lead byte followed by 0x80 to 0x9F is one C1 character, so both bytes become a
      // single '?'.
      shown += '?';  // U+0080 to U+009F, CSI among them
      ++i;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

}  // namespace kovalt::cli
