// Results of reading and writing cabinets.
#pragma once

#include <string_view>

namespace kovalt {

enum class CabStatus {
  kOk,
  kMissing,       // the cabinet file does not exist (a missing cabinet lists as empty)
  kNotCabinet,    // the file exists but is not a cabinet
  kDamaged,       // a cabinet whose headers or data are broken or cut short
  kSetBroken,     // a next cabinet of the set is missing or does not continue this one
  kReadFailed,    // a file could not be read
  kWriteFailed,   // the output could not be written (full disk, closed sink)
  kNoSuchEntry,   // the entry index or name is not in the listing
  kSizeMismatch,  // an entry's data is longer or shorter than its declared size
  kBadName,       // a name that cannot be stored, or one that would leave its folder
  kTooLarge,      // a file or a set the format cannot hold
};

// A short English text for logs: "not a cabinet", "damaged cabinet", ...
std::string_view CabStatusText(CabStatus status);

}  // namespace kovalt
