// CopyEntry: the one copy between two folder targets, whatever their back ends.
#pragma once

#include <string_view>

#include "core/target/copy_control.h"
#include "core/target/folder_target.h"

namespace kovalt {

// Copies entry from_path of from to to_path of to. A file is read from one and written to the
// other through the destination's temporary, which is committed when every byte is there; the
// destination then carries the source's time and permission bits where it keeps them, set
// with the write or, where the destination can only set them afterwards, right after it. Two
// targets that both have kKernelCopy copy through the kernel instead. A link is copied as a
// link where both keep links; a folder is made (with its time where the destination can set
// one). On any failure or a stop the old destination stays as it was.
TargetResult<CopiedEntry> CopyEntry(FolderTarget& from, std::string_view from_path,
                                    FolderTarget& to, std::string_view to_path,
                                    const CopyControl& control = {});

// The block of a copy through memory.
inline constexpr std::size_t kCopyBlockSize = std::size_t{1} << 20;

}  // namespace kovalt
