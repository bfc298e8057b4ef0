// Text from the folders (file and folder names) as it may be written to the terminal. A name
// can hold control characters, and an escape sequence in it would act on the terminal (set the
// window title, clear the screen, write the clipboard) instead of being shown.
#pragma once

#include <string>
#include <string_view>

namespace kovalt::cli {

// Returns text with every control character (C0, DEL and C1) shown as '?'; line breaks stay
// when keep_line_breaks, as the texts of questions and notices span lines.
std::string TerminalText(std::string_view text, bool keep_line_breaks = true);

}  // namespace kovalt::cli
