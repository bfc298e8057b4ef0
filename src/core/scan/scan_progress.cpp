/*
 * Moves the scan's progress bar from a running count of added records, keeping the position and
 * ceiling in CSyncParam between calls; the front end is told only when the position actually
 * changes.
 */
#include "core/scan/scan_progress.h"

#include <algorithm>

#include "core/run/run_front_end.h"
#include "core/run/sync_param.h"

namespace kovalt {

void AdvanceScanProgress(CSyncParam& param, std::int64_t count, int start_position) {
  if (count <= 50 || count % 20 != 0) return;
  int position = param.progress_position;
  if (param.base_file_count <= 0) {
    if (position < param.progress_ceiling) {
      ++position;
    } else if (count % 3000 == 0 && param.progress_ceiling < kScanCeilingLimit) {
      param.progress_ceiling = std::min(param.progress_ceiling + 5, kScanCeilingLimit);
    }
  } else {
    // Example: ceiling 60, base count 1000 and count 500 from start 10 give moved 30 and position
    // 40.
    const std::int64_t moved = count * param.progress_ceiling / param.base_file_count;
    position = static_cast<int>(std::min<std::int64_t>(start_position + moved, 100));
  }
  if (position == param.progress_position) return;  // spare the front end a repeat
  param.progress_position = position;
  if (param.front_end) param.front_end->SetProgress(position);
}

}  // namespace kovalt
