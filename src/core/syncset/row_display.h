// What the result list shows of a row: cell texts, size texts and the row's image.
#pragma once

#include <cstdint>
#include <string>

#include "core/rows/result_row.h"
#include "core/syncset/result_sort.h"

namespace kovalt {

// Returns a size as the SIZE_MODE setting writes it: 0 the byte count ("1536"); 1 whole KiB
// with two digits of the remainder ("1.51KB"), or the byte count with commas below 1024;
// 2 as 1 followed by the byte count with commas in parentheses ("1.51KB(1,536)").
std::string FormatSizeText(std::uint64_t size, std::int32_t size_mode);

// Returns the index of the row's image in the list's image strip, chosen by its action code.
int RowImageIndex(std::uint32_t action_code);

// Returns the text of a row's cell in a column.
std::string CellText(const CResultRow& row, ResultColumn column, std::int32_t size_mode);
// Appends that text to out: a caller that fills many cells reuses one buffer.
void AppendCellText(std::string& out, const CResultRow& row, ResultColumn column,
                    std::int32_t size_mode);

}  // namespace kovalt
