// The scan map: the records of one listed folder target, keyed by (relative path, folder
// flag). Iteration visits the records in the order they were first added (the scan order);
// adding a key that is already present replaces its record in place.
//
// Keys compare case-sensitively or not as the caller's case flag says at each call; the hash
// is always taken over the case-folded path, so one table serves both. Records are compact:
// a path is kept as a shared folder prefix plus the entry's own name, so a tree of a million
// entries takes tens of megabytes, not hundreds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/mapped_block.h"
#include "core/rows/gather.h"
#include "core/rows/path_store.h"

namespace kovalt {

// A place the scan could not read: a folder it could not list wholly, or an entry it could not
// examine.
struct UnreadPlace {
  std::string path;  // relative to the target's root, without a leading separator; "" = all
  int error = 0;     // the errno that stopped the scan there
};

// One record to add, without owning its path.
struct ScanEntry {
  std::string_view relative_path;
  std::int64_t time = 0;
  std::uint64_t size = 0;
  std::uint16_t kind = 0;
  bool folder = false;
};

class ScanMap {
 public:
  using Position = std::uint32_t;  // 0-based, in scan order
  static constexpr Position kNotFound = 0xFFFFFFFFu;

  ScanMap() = default;
  ScanMap(ScanMap&&) noexcept = default;
  ScanMap& operator=(ScanMap&&) noexcept = default;
  // Prefix lookups point into the map's own storage, so a copy would dangle.
  ScanMap(const ScanMap&) = delete;
  ScanMap& operator=(const ScanMap&) = delete;

  // Adds the entry, or, when an equal key is present, replaces that record's path, time, size
  // and kind in place (its position stays). Returns true when a new record was added.
  bool Add(const ScanEntry& entry, bool case_sensitive);
  bool Add(const CGather& record, bool case_sensitive);

  // Returns the position of the record whose key equals (relative_path, folder), or
  // kNotFound.
  Position Find(std::string_view relative_path, bool folder, bool case_sensitive) const;
  Position Find(const CGather& key, bool case_sensitive) const {
    return Find(key.relative_path, key.folder != 0, case_sensitive);
  }

  // Returns the number of records.
  std::size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }

  // Returns the record at a position (present flag and folder index 0, as the scan stores).
  CGather At(Position position) const;
  // Fills out with the record at a position, reusing out's path buffer; out.path_entry names
  // the record's entry in the map's path store.
  void Load(Position position, CGather& out) const;
  // Returns the address of the record's entry in the path store (see RowPath::OfEntry).
  const char* PathEntry(Position position) const;

  // Notes a place the scan could not read (a folder it could not list, an entry it could not
  // examine; "" for the whole target): what lies there is unknown, not absent, so nothing at
  // or below it may be taken for missing (an incremental delete must not remove it).
  void MarkUnread(std::string_view relative_path, int error = 0);
  // True when relative_path is, or lies below, a place noted by MarkUnread. A root entry's
  // "name" and a walk's "/name" are the same place.
  bool IsUnread(std::string_view relative_path, bool case_sensitive) const;
  // The places noted by MarkUnread, in the order they were met.
  const std::vector<UnreadPlace>& UnreadPlaces() const { return unread_; }

  // Removes every record.
  void Clear();

  // Frees the lookup table of a map that will be walked but not searched again. Find and Add
  // then throw std::logic_error.
  void ReleaseLookup();
  // Frees the records of every block that lies wholly within [first, last), for a map walked
  // once in order: nothing in that range may be read again. Other ranges may be released on
  // other threads at the same time.
  void ReleaseRecords(Position first, Position last);

  // Returns the bytes the map holds from the heap (approximate: the blocks it allocated).
  std::size_t MemoryBytes() const;

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CGather;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = CGather;

    Iterator() = default;
    Iterator(const ScanMap* map, Position position) : map_(map), position_(position) {}
    CGather operator*() const { return map_->At(position_); }
    Iterator& operator++() {
      ++position_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++position_;
      return before;
    }
    bool operator==(const Iterator& other) const { return position_ == other.position_; }

   private:
    const ScanMap* map_ = nullptr;
    Position position_ = 0;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, static_cast<Position>(count_)); }

 private:
  struct Record {
    std::int64_t time;
    std::uint64_t size;
    PathStore::Ref path;  // folder prefix and name, in the path store
    std::uint16_t kind;
    std::uint8_t folder;
    std::uint8_t ascii;   // the path is plain ASCII: keys compare without folding
  };
  static_assert(sizeof(Record) == 24);

  Record& RecordAt(Position position);
  const Record& RecordAt(Position position) const;
  const char* EntryOf(const Record& record) const { return paths_->Entry(record.path); }
  void SetPath(Record& record, std::string_view relative_path, bool ascii);
  bool SamePath(const Record& record, std::string_view path) const;
  bool KeyEquals(const Record& record, std::string_view path, bool path_ascii, bool folder,
                 bool case_sensitive) const;
  // Returns the position found by probing for the key, or kNotFound; *slot_index receives
  // the slot where the probe ended.
  Position Probe(std::string_view path, std::uint32_t hash, bool path_ascii, bool folder,
                 bool case_sensitive, std::size_t* slot_index) const;
  void Grow();

  std::size_t count_ = 0;
  // Fixed-size blocks, never moved; mapped one by one, so a released block's memory goes back
  // at once.
  std::vector<MappedBlock> record_blocks_;
  bool lookup_released_ = false;
  PathStoreRef paths_;  // shared with the rows made from the map
  // Open addressing with linear probing: the upper half of a slot is the key's hash, the
  // lower half its position + 1 (0 marks a free slot).
  std::vector<std::uint64_t> slots_;
  std::vector<UnreadPlace> unread_;  // rare
  std::unordered_set<std::string> unread_paths_;  // the same paths, for case-sensitive lookups
};

}  // namespace kovalt
