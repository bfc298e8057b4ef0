// How the folder scan moves the form's progress bar.
#pragma once

#include <cstdint>

namespace kovalt {

struct CSyncParam;

// The bar's ceiling while the base folder is listed: it starts at the run's initial value
// and rises in steps up to this.
inline constexpr int kScanCeilingLimit = 60;

// Moves the bar after an addition. count is the number of records this folder's scan has
// added so far, start_position the bar's position when this folder's scan began. The bar
// moves after every 20th addition beyond the first 50: while the base folder is listed (no
// base count yet) one step at a time up to the ceiling, the ceiling rising by 5 (to at most
// 60) each time the count reaches a multiple of 3000 with the bar at it; while a comparison
// folder is listed, to start_position + count * ceiling / base count (at most 100).
void AdvanceScanProgress(CSyncParam& param, std::int64_t count, int start_position);

}  // namespace kovalt
