// The result list as an aligned text table, with the columns and cell texts of the desktop
// program's result list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "core/rows/result_row.h"

namespace kovalt::cli {

// Writes the table of the shown rows (indexes into rows, in list order) to out: a header
// line, then one line per row with the columns name, result, base time, comparison time and
// action (and the two size columns with sizes, in the SIZE_MODE format). Control characters
// in names are shown as '?'. The cells are made twice (measured, then written) rather than
// held, so that a list of a million rows costs no second copy of itself.
void WriteResultTable(std::ostream& out, const std::vector<CResultRow>& rows,
                      std::span<const std::size_t> shown, bool sizes, std::int32_t size_mode);

// Returns the status lines the desktop program shows at the end of a list refresh:
// "%d File(s)" with the number of shown rows, then "Process end".
std::string StatusLines(std::size_t shown_count);

}  // namespace kovalt::cli
