/*
 * Hash table with linear probing that maps a (folder number, relative path) key to a row number.
 * Each slot packs a 32-bit key hash above the row number plus one, and a zero slot is empty. Keys
 * are never stored: a probe compares them by reading the folder letter and relative path from the
 * caller's rows vector. Find and TryEmplace both go through Probe, and TryEmplace calls Grow
 * before an insert would fill more than half the slots. The mask in Probe takes the slot count to
 * be a power of two.
 */
#include "core/syncset/row_index.h"

#include <algorithm>
#include <functional>

#include "core/base/hash_slots.h"

namespace kovalt {
namespace {

// Smallest table size: reserve grows until there are at least this many slots, and Grow passes it
// to GrownHashSlots.
constexpr std::size_t kFirstSize = 64;

// Slots store row number plus one so that 0 can mean empty; the low 32 bits are taken back and 1
// subtracted, so a low word of 8 gives row 7.
std::size_t RowOf(std::uint64_t slot) { return static_cast<std::size_t>(slot & 0xFFFFFFFFu) - 1; }

}  // namespace

std::uint32_t RowIndex::Hash(int folder, std::string_view relative_path) {
  // Mixes the path hash with the folder number, then folds the 64-bit value to 32 bits by XOR of
  // its halves, since only 32 bits fit beside the row number in a slot.
  const std::uint64_t h = std::hash<std::string_view>{}(relative_path) * 31 +
                          static_cast<std::uint64_t>(static_cast<std::uint32_t>(folder));
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void RowIndex::clear() {
  slots_.clear();
  count_ = 0;
}

// Keeps at most half the slots used for n keys: n = 100 needs 200 slots, so Grow runs until the
// table has at least that many.
void RowIndex::reserve(std::size_t n) {
  while (slots_.size() < kFirstSize || n * 2 > slots_.size()) Grow();
}

std::size_t RowIndex::Probe(const std::vector<CResultRow>& rows, int folder,
                            std::string_view relative_path, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  // The loop ends only at a match or at an empty slot, and the half-full load keeps one present; a
  // slot with another hash is skipped without reading any row.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return i;
    if (static_cast<std::uint32_t>(slot >> 32) != hash) continue;
    // A number past the rows (rows removed since) matches nothing.
    const std::size_t row = RowOf(slot);
    // The folder number is the row's folder letter minus 64, so 'A' (65) is folder 1.
    if (row < rows.size() && rows[row].folder_letter - 64 == folder &&
        rows[row].relative_path == relative_path) {
      return i;
    }
  }
}

std::optional<std::size_t> RowIndex::Find(const std::vector<CResultRow>& rows, int folder,
                                          std::string_view relative_path) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint64_t slot = slots_[Probe(rows, folder, relative_path, Hash(folder, relative_path))];
  if (slot == 0) return std::nullopt;
  return RowOf(slot);
}

std::pair<std::size_t, bool> RowIndex::TryEmplace(const std::vector<CResultRow>& rows,
                                                  int folder, std::string_view relative_path,
                                                  std::size_t row_number) {
  // Grows first so that at most half the slots are full after the insert: in 64 slots, the 33rd
  // key ((32 + 1) * 2 = 66 > 64) triggers Grow.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const std::uint32_t hash = Hash(folder, relative_path);
  const std::size_t i = Probe(rows, folder, relative_path, hash);
  if (slots_[i] != 0) return {RowOf(slots_[i]), false};
  // The row itself need not be in rows yet; only later probes read it.
  slots_[i] = (std::uint64_t{hash} << 32) | (static_cast<std::uint64_t>(row_number) + 1);
  ++count_;
  return {row_number, true};
}

bool RowIndex::operator==(const RowIndex& other) const {
  if (count_ != other.count_) return false;
  // Compares the filled slots as sorted multisets, so tables of different sizes or probe orders
  // that hold the same hash and row pairs are equal.
  const auto noted = [](const std::vector<std::uint64_t>& slots) {
    std::vector<std::uint64_t> kept;
    for (const std::uint64_t slot : slots) {
      if (slot != 0) kept.push_back(slot);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
  };
  return noted(slots_) == noted(other.slots_);
}

void RowIndex::Grow() { slots_ = GrownHashSlots(slots_, kFirstSize); }

}  // namespace kovalt
