// --rows: saved rows named by the numbers `show` prints ("3,5-9").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt::cli {

// Returns the rows named by text, as indexes from 0 in ascending order, each once: numbers
// from 1 to count and ranges "a-b" separated by commas. Returns nullopt with error set when
// text names no row, or a number that is not one of the rows.
std::optional<std::vector<std::size_t>> ParseRowNumbers(std::string_view text, std::size_t count,
                                                        std::string& error);

}  // namespace kovalt::cli
