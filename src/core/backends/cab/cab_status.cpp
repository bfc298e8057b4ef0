/*
 * Maps each CabStatus to a short text for logs; a value outside the enumerators falls through the
 * switch to the generic text.
 */
#include "core/backends/cab/cab_status.h"

namespace kovalt {

std::string_view CabStatusText(CabStatus status) {
  switch (status) {
    case CabStatus::kOk: return "ok";
    case CabStatus::kMissing: return "cabinet not found";
    case CabStatus::kNotCabinet: return "not a cabinet";
    case CabStatus::kDamaged: return "damaged cabinet";
    case CabStatus::kSetBroken: return "cabinet set incomplete";
    case CabStatus::kReadFailed: return "read error";
    case CabStatus::kWriteFailed: return "write error";
    case CabStatus::kNoSuchEntry: return "no such entry";
    case CabStatus::kSizeMismatch: return "entry size mismatch";
    case CabStatus::kBadName: return "unsafe or unstorable name";
    case CabStatus::kTooLarge: return "too large for a cabinet";
  }
  return "unknown cabinet error";
}

}  // namespace kovalt
