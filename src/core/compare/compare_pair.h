// ComparePair: classifies one pair of the pairing loop, fills its result row, logs it and, in
// runs that change files, has the copy carried out.
#pragma once

#include <string>
#include <vector>

#include "core/rows/gather.h"
#include "core/rows/result_row.h"

namespace kovalt {

struct CSyncParam;

// Fills row for the pair of base and comp at comparison folder comp_index (an index into
// param.folders, 1 for the first comparison folder). comp.present 0 marks an entry missing at
// that folder (comp is then a copy of base with size 0 and the folder's kind). Stores
// comp_index in comp.folder_index.
// Returns, in a checking run, the verdict (0 for a missing entry); in a run that executes, the
// copy outcome (1 done, 0 failed, -1 skipped, -2 cancelled, -3 no permission), 0 when nothing
// was copied.
int ComparePair(int comp_index, const CGather& base, CGather& comp, CResultRow& row,
                CSyncParam& param);

}  // namespace kovalt
