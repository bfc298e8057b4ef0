// Sorting the result rows: the eight sort modes, the sort after a run, and the columns that
// choose a mode when clicked.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/rows/result_row.h"

namespace kovalt {

struct CKovaltDoc;

// Sort modes: their keys, in order, end with the rows' present order.
inline constexpr int kSortFileName = 0;    // name part (no case), base time, path (no case)
inline constexpr int kSortPath = 1;        // path (no case), base time
inline constexpr int kSortBaseTime = 2;    // base time, comparison time, path
inline constexpr int kSortCompTime = 3;    // comparison time, base time, path
inline constexpr int kSortAction = 4;      // action text, path
inline constexpr int kSortResult = 5;      // result text, path
inline constexpr int kSortBaseSize = 6;    // base size, path
inline constexpr int kSortCompSize = 7;    // comparison size, path

// Sorts rows by mode. In the first direction texts and times ascend and sizes descend; the
// second direction turns every key around (rows with equal keys keep their present order
// either way). An unknown mode leaves the rows as they are. Array indexes are not changed.
void SortResultRows(std::vector<CResultRow>& rows, int mode, bool second_direction);

// Sorts the document's rows as SortResultRows does and keeps its row index in step.
void SortDocumentRows(CKovaltDoc& doc, int mode, bool second_direction);

// Sorts the document's rows as the EXECSORT setting asks after a run: -1 leaves them, 0 sorts
// by file name in the current direction, 1 switches to the second direction and sorts by base
// time (newest first). second_direction is the process's sort direction.
void SortAfterRun(CKovaltDoc& doc, std::int32_t exec_sort, bool& second_direction);

// Columns of the result list. The two size columns exist only when sizes are shown.
enum class ResultColumn { kName, kResult, kBaseTime, kBaseSize, kCompTime, kCompSize, kAction };

// Returns the column at a position of the list (five columns, or seven with sizes), or nullopt
// for a position outside.
std::optional<ResultColumn> ColumnAt(int position, bool size_columns);
// Returns the number of columns: 5, or 7 with the size columns.
int ColumnCount(bool size_columns);

// Returns the sort mode a click on a column selects; the name column sorts by path when
// FILE_NAME is 0 and by file name when it is 1.
int ColumnSortMode(ResultColumn column, std::int32_t file_name_setting);

// Which column the list is sorted by, and the process's sort direction.
struct ResultSortState {
  int sorted_column = -1;  // position of the column last clicked, -1 none
  bool second_direction = false;

  // Records a click on the column at position: the same column again turns the direction
  // around, another column starts in the first direction. Returns the mode to sort with, or
  // -1 (nothing recorded) for a position outside the columns.
  int Click(int position, bool size_columns, std::int32_t file_name_setting);
};

}  // namespace kovalt
