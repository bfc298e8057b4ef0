// Rows and reports of places a run's scan could not read wholly. What such a listing missed is
// unknown, not absent: nothing at or below it is copied, overwritten or deleted, its rows say
// so, and the run ends as failed.
#pragma once

#include <string_view>
#include <vector>

#include "core/rows/gather.h"
#include "core/rows/result_row.h"
#include "core/scan/scan_map.h"

namespace kovalt {

struct CSyncParam;

// Result texts of a pair the run leaves alone because one side could not be read.
inline constexpr char kBaseUnreadResult[] = "基準フォルダ側を読み取れませんでした。";
inline constexpr char kCompUnreadResult[] = "比較フォルダ側を読み取れませんでした。";
// Status text at the end of a run that met such places; the first folder and its error follow.
inline constexpr std::string_view kUnreadStatus =
    "読み取れないフォルダがあったため、その中は何も変更していません: ";

// Fills the row of a pair of base record base and comparison record comp (present or made up)
// that is not compared because the base side (base_unread) or the comparison side could not be
// read. In a run that changes files the row is a failure; nothing is copied.
void UnreadPairRow(int comp_index, const CGather& base, const CGather& comp, bool base_unread,
                   CResultRow& row, CSyncParam& param);

// Lists the unread places of the listed maps into param.unread_places (full path and reason)
// and, when there are any, shows the first in the status bar in the failure colour.
void ReportUnreadPlaces(CSyncParam& param, const std::vector<ScanMap>& maps);

}  // namespace kovalt
