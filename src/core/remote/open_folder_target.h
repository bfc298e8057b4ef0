// Connects the folder target an address names to the back end of its kind: a local folder,
// a ZIP, CAB or LZH archive, or, for the kinds this build cannot reach yet (shares, LAN
// profiles, FTP sites), the refusing back end, whose every operation names the address
// and what is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/target/folder_target.h"
#include "core/target/target_address.h"

namespace kovalt {

class RunRoots;

struct TargetOpenOptions {
  // The run's open roots and the entry's slot in them; without, a local folder is opened on
  // its own.
  std::shared_ptr<RunRoots> roots;
  std::size_t root_index = 0;
  bool fsync = false;              // FSYNC
  bool make_missing_root = false;  // a missing local folder is made by the first write
  int archive_save_count = 3;      // MAX_ESCF
  std::int64_t cab_size_limit = 1440 * 1024;  // MEDIA_SIZE x 1024: the largest cabinet written
};

// Returns the target of an address. An address that names no place (empty, relative, of an
// unknown scheme) is refused with message 132. A local path that is an existing folder is a
// folder, whatever its name ends in.
TargetResult<std::unique_ptr<FolderTarget>> OpenFolderTarget(const TargetAddress& address,
                                                             const TargetOpenOptions& options);

}  // namespace kovalt
