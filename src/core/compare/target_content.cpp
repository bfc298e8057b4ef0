/*
 * Checks whether two entries of folder targets hold the same bytes, opening each through its own
 * target only if that target is readable for hashing. Both entries are read in step, in equal
 * blocks, into halves of one allocation. ReadFull fills a whole block despite short reads, so both
 * sides are always compared at the same offsets. The stop flag is checked before each block, and
 * progress receives the running count of equal bytes.
 */
#include "core/compare/target_content.h"

#include <cstring>
#include <memory>

namespace kovalt {
namespace {

// 64 KiB per side, so one comparison allocates 128 KiB.
constexpr std::size_t kBlock = std::size_t{1} << 16;

// Fills buffer from reader as far as the entry goes; returns the bytes read, or nothing on
// an error. Readers may give less than asked before the end.
TargetResult<std::size_t> ReadFull(TargetReader& reader, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    TargetResult<std::size_t> n = reader.Read({buffer + got, size - got});
    if (!n) return std::move(n).Error();
    // A zero-byte read ends the entry, so a count below size means the entry ended.
    if (*n == 0) break;
    got += *n;
  }
  return got;
}

TargetResult<std::unique_ptr<TargetReader>> OpenForDigest(FolderTarget& target,
                                                          std::string_view path) {
  if (!target.Traits().Has(TargetAbility::kReadableForHashing)) {
    return TargetLayerError(TargetErrorKind::kUnsupported, "not readable for a digest", path);
  }
  return target.OpenRead(path);
}

}  // namespace

ContentMatch CompareTargetBytes(FolderTarget& first, std::string_view first_path,
                                FolderTarget& second, std::string_view second_path,
                                const std::atomic<int>& stop, const BlockProgress& progress) {
  TargetResult<std::unique_ptr<TargetReader>> a = OpenForDigest(first, first_path);
  if (!a) return ContentMatch::kFirstUnreadable;
  TargetResult<std::unique_ptr<TargetReader>> b = OpenForDigest(second, second_path);
  if (!b) return ContentMatch::kSecondUnreadable;
  const auto buffers = std::make_unique<char[]>(2 * kBlock);
  char* const one = buffers.get();
  char* const two = buffers.get() + kBlock;
  std::uint64_t done = 0;
  for (;;) {
    // Checked once per block, so a stop takes effect within one block.
    if (stop.load(std::memory_order_relaxed) != 0) return ContentMatch::kStopped;
    const TargetResult<std::size_t> got_one = ReadFull(**a, one, kBlock);
    if (!got_one) return ContentMatch::kFirstUnreadable;
    const TargetResult<std::size_t> got_two = ReadFull(**b, two, kBlock);
    if (!got_two) return ContentMatch::kSecondUnreadable;
    // Different counts mean one entry ended first: a 70000-byte entry against a 65536-byte one
    // matches on the first block, then gets 4464 against 0 and is kDifferent.
    if (*got_one != *got_two || std::memcmp(one, two, *got_one) != 0) {
      return ContentMatch::kDifferent;
    }
    // Equal counts of zero mean both entries ended at the same offset.
    if (*got_one == 0) return ContentMatch::kEqual;
    done += *got_one;
    if (progress) progress(done);
  }
}

}  // namespace kovalt
