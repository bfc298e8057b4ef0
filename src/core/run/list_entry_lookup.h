// Looking up one listed entry where it lives, for the list-driven runs: nothing is listed, each
// row's entry is asked for by its path through the folder entry's target.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/rows/gather.h"
#include "core/target/target_error.h"

namespace kovalt {

struct CSyncParam;

// Fills record with relative_path and kind, and looks the entry up at folder entry index:
// found, present is 1 with its time, size and folder flag; missing, present is 0. Returns the
// error when the entry could not be judged (the folder entry is not connected, or the look-up
// failed for another reason than a missing entry).
std::optional<TargetError> LookUpListEntry(const CSyncParam& param, int index,
                                           std::string_view relative_path, std::uint16_t kind,
                                           CGather& record);

}  // namespace kovalt
