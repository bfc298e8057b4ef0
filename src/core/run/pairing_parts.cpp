#include "core/run/pairing_parts.h"

#include <algorithm>

namespace kovalt {
namespace {

// The records the twins of a base target may list between them. Each twin lists the whole
// base again: without a bound a large cabinet on a machine of many cores would be held in
// memory, and read, dozens of times over.
constexpr std::size_t kTwinRecordBudget = std::size_t{1} << 20;

}  // namespace

std::size_t PairingPartCount(std::size_t records, unsigned cores, bool copies,
                             bool twin_listings) {
  const std::size_t threads = std::max(2u, cores);
  std::size_t parts = copies && !twin_listings ? 2 * threads : threads;
  if (twin_listings) {
    // One twin at least: a base of any size may take twice its listing.
    const std::size_t twins =
        std::max<std::size_t>(1, kTwinRecordBudget / std::max<std::size_t>(records, 1));
    parts = std::min(parts, twins + 1);
  }
  return parts;
}

}  // namespace kovalt
