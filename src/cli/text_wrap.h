// Help texts folded to the terminal's usual width at blanks, measured in terminal columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kovalt::cli {

// Returns text broken at blanks into lines of at most width columns, each line after the first
// starting with indent blanks; first_column is where the first line starts. A word longer
// than a line stays whole.
std::string WrapText(std::string_view text, std::size_t first_column, std::size_t indent,
                     std::size_t width = 100);

}  // namespace kovalt::cli
