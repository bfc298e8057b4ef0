// Where an entry of a local target lies: the open folder holding it and its name there,
// reached from the target's root without following a link.
#pragma once

#include <string>
#include <string_view>

#include "core/target/target_result.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {

struct LocalPlace {
  fs::UniqueFd owned;  // the folder, when it is not the root itself
  int folder = -1;     // the folder holding the entry (owned, or the root)
  std::string name;    // the entry's name in it
};

// Opens the folder holding the clean path `clean` below root with the flags given (O_PATH for
// look-ups, O_RDONLY where the folder is flushed). kNotFound when a folder on the way is
// missing, kIsALink when one is a link.
TargetResult<LocalPlace> PlaceBelow(int root, std::string_view clean, int flags);

}  // namespace kovalt
