// Comparing the contents of two entries of folder targets, read through the targets.
#pragma once

#include <atomic>
#include <string_view>

#include "core/compare/file_content.h"
#include "core/target/folder_target.h"

namespace kovalt {

// Returns whether entry first_path of first and entry second_path of second hold the same
// bytes, reading both in step and stopping at the first difference. A target that cannot be
// read for a digest, or an entry that cannot be opened or read, is unreadable; progress
// receives the bytes compared.
ContentMatch CompareTargetBytes(FolderTarget& first, std::string_view first_path,
                                FolderTarget& second, std::string_view second_path,
                                const std::atomic<int>& stop, const BlockProgress& progress = {});

}  // namespace kovalt
