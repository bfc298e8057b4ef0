// The number of terminal columns a UTF-8 text takes: wide and full-width characters (kanji,
// kana, full-width forms) take two, combining marks none, half-width katakana one.
#pragma once

#include <cstddef>
#include <string_view>

namespace kovalt::cli {

// Returns the columns text takes on a terminal. A byte that is not valid UTF-8 counts as one.
std::size_t DisplayWidth(std::string_view text);

}  // namespace kovalt::cli
