/*
 * Splits a clean path into parent and name, and opens the parent beneath the root, or borrows the
 * root itself for a name at the top.
 */
#include "core/backends/local/local_place.h"

#include <fcntl.h>

#include <cerrno>

#include "core/target/relative_path.h"
#include "platform/fs/open_beneath.h"

namespace kovalt {

TargetResult<LocalPlace> PlaceBelow(int root, std::string_view clean, int flags) {
  LocalPlace place;
  place.name = std::string(NameOfClean(clean));
  const std::string_view parent = ParentOfClean(clean);
  // A name without a parent lies in the root, which the place uses without owning it, so owned
  // stays empty.
  if (parent.empty()) {
    place.folder = root;
    return place;
  }
  place.owned.Reset(fs::OpenBeneath(root, parent, flags | O_DIRECTORY));
  if (!place.owned) return ErrnoError(errno, clean);
  place.folder = place.owned.Get();
  return place;
}

}  // namespace kovalt
