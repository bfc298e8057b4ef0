#include "core/scan/scan_map.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/base/hash_slots.h"
#include "core/scan/scan_address.h"
#include "platform/text/case_fold.h"

namespace kovalt {
namespace {

constexpr unsigned kBlockBits = 14;  // 16,384 records (384 KiB) per block
constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
constexpr std::size_t kFirstTableSize = 1024;

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;

// Lower-cases the ASCII letters of eight bytes that are all below 0x80: a byte gets 0x20
// when it lies in 'A'..'Z'. No sum carries into the next byte because every byte stays
// below 0x100.
std::uint64_t FoldAscii8(std::uint64_t w) {
  const std::uint64_t at_least_a = (w + 0x3F3F3F3F3F3F3F3FULL) & kHighBits;  // >= 'A'
  const std::uint64_t above_z = (w + 0x2525252525252525ULL) & kHighBits;     // > 'Z'
  return w | ((at_least_a & ~above_z) >> 2);
}

std::uint64_t Load8(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t w) {
  h ^= w;
  h *= kMul;
  return h ^ (h >> 29);
}

std::uint32_t Finish(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

// Hashes already folded bytes.
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t h) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) h = Mix(h, Load8(bytes.data() + i, 8));
  if (i < bytes.size()) h = Mix(h, Load8(bytes.data() + i, bytes.size() - i));
  return h;
}

// Hashes ASCII text as its folded form would hash, without making that form. Returns false
// (and nothing usable) when a byte above 0x7F turns up.
bool HashAsciiFolded(std::string_view bytes, std::uint64_t& h) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t w = Load8(bytes.data() + i, 8);
    if ((w & kHighBits) != 0) return false;
    h = Mix(h, FoldAscii8(w));
  }
  if (i < bytes.size()) {
    const std::uint64_t w = Load8(bytes.data() + i, bytes.size() - i);
    if ((w & kHighBits) != 0) return false;
    h = Mix(h, FoldAscii8(w));
  }
  return true;
}

bool AsciiEqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 0x20);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 0x20);
    if (ca != cb) return false;
  }
  return true;
}

// Writes the case-folded form of text into out when that is cheap to know: ASCII letters fold
// to lower case, and the CJK block U+3000..U+9FFF (kana, ideographs, CJK punctuation) has no
// case at all. Returns the folded length, or 0 when another character (or ill-formed UTF-8)
// needs the full folding, or out is too small.
std::size_t FoldKanaAndAscii(std::string_view text, char* out, std::size_t capacity) {
  if (text.size() > capacity) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      out[i++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    } else if (c >= 0xE3 && c <= 0xE9 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
               (p[i + 2] & 0xC0) == 0x80) {
      out[i] = static_cast<char>(c);
      out[i + 1] = static_cast<char>(p[i + 1]);
      out[i + 2] = static_cast<char>(p[i + 2]);
      i += 3;
    } else {
      return 0;
    }
  }
  return n;
}

// Returns the hash of a key: over the case-folded path and the folder flag, so that keys equal
// without regard to case hash alike. *ascii receives whether the path is plain ASCII.
std::uint32_t ScanKeyHash(std::string_view relative_path, bool folder, bool* ascii) {
  // The length is not mixed in: the folded form may differ in length from the path.
  const std::uint64_t seed = folder ? 0x6A09E667F3BCC909ULL : 0xBB67AE8584CAA73BULL;
  std::uint64_t h = seed;
  const bool is_ascii = HashAsciiFolded(relative_path, h);
  if (!is_ascii) {
    char folded[512];
    const std::size_t length = FoldKanaAndAscii(relative_path, folded, sizeof folded);
    h = length != 0 ? HashBytes(std::string_view(folded, length), seed)
                    : HashBytes(text::FoldCase(relative_path), seed);
  }
  *ascii = is_ascii;
  return Finish(h);
}

}  // namespace

ScanMap::Record& ScanMap::RecordAt(Position position) {
  return static_cast<Record*>(
      record_blocks_[position >> kBlockBits].data())[position & (kBlockSize - 1)];
}

const ScanMap::Record& ScanMap::RecordAt(Position position) const {
  return static_cast<const Record*>(
      record_blocks_[position >> kBlockBits].data())[position & (kBlockSize - 1)];
}

void ScanMap::SetPath(Record& record, std::string_view relative_path, bool ascii) {
  if (!paths_) paths_ = PathStoreRef(new PathStore);
  const std::size_t separator = relative_path.rfind(kPathSeparator);
  if (separator == std::string_view::npos) {
    record.path = paths_->AddEntry(PathStore::kNoPrefix, relative_path);
  } else {
    const std::uint32_t prefix = paths_->InternPrefix(relative_path.substr(0, separator));
    record.path = paths_->AddEntry(prefix, relative_path.substr(separator + 1));
  }
  record.ascii = ascii ? 1 : 0;
}

bool ScanMap::SamePath(const Record& record, std::string_view path) const {
  return PathStore::PathEquals(EntryOf(record), path);
}

bool ScanMap::KeyEquals(const Record& record, std::string_view path, bool path_ascii,
                        bool folder, bool case_sensitive) const {
  if ((record.folder != 0) != folder) return false;
  if (case_sensitive) return SamePath(record, path);
  if (path_ascii && record.ascii != 0) {
    const char* entry = EntryOf(record);
    const std::string_view name = PathStore::NameOf(entry);
    if (!PathStore::HasPrefix(entry)) return AsciiEqualsNoCase(path, name);
    const std::string_view prefix = PathStore::PrefixOf(entry);
    return path.size() == prefix.size() + 1 + name.size() &&
           path[prefix.size()] == kPathSeparator &&
           AsciiEqualsNoCase(path.substr(0, prefix.size()), prefix) &&
           AsciiEqualsNoCase(path.substr(prefix.size() + 1), name);
  }
  std::string stored;
  PathStore::AppendPath(EntryOf(record), stored);
  return text::EqualsNoCase(path, stored);
}

ScanMap::Position ScanMap::Probe(std::string_view path, std::uint32_t hash, bool path_ascii,
                                 bool folder, bool case_sensitive,
                                 std::size_t* slot_index) const {
  if (slots_.empty()) return kNotFound;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) break;
    if (static_cast<std::uint32_t>(slot >> 32) != hash) continue;
    const auto position = static_cast<Position>((slot & 0xFFFFFFFFu) - 1);
    if (KeyEquals(RecordAt(position), path, path_ascii, folder, case_sensitive)) {
      if (slot_index) *slot_index = i;
      return position;
    }
  }
  if (slot_index) *slot_index = i;
  return kNotFound;
}

void ScanMap::Grow() { slots_ = GrownHashSlots(slots_, kFirstTableSize); }

bool ScanMap::Add(const ScanEntry& entry, bool case_sensitive) {
  if (lookup_released_) throw std::logic_error("scan map searched after its lookup was freed");
  bool ascii = false;
  const std::uint32_t hash = ScanKeyHash(entry.relative_path, entry.folder, &ascii);
  std::size_t slot_index = 0;
  const Position found =
      Probe(entry.relative_path, hash, ascii, entry.folder, case_sensitive, &slot_index);
  if (found != kNotFound) {
    Record& record = RecordAt(found);
    record.time = entry.time;
    record.size = entry.size;
    record.kind = entry.kind;
    // Equal without regard to case but spelt differently: the newer spelling is kept, as
    // the rest of the record is.
    if (!SamePath(record, entry.relative_path)) SetPath(record, entry.relative_path, ascii);
    return false;
  }
  if (count_ >= kNotFound - 1) throw std::length_error("scan map is full");
  if ((count_ + 1) * 4 > slots_.size() * 3) {
    Grow();
    Probe(entry.relative_path, hash, ascii, entry.folder, case_sensitive, &slot_index);
  }
  const auto position = static_cast<Position>(count_);
  if ((position & (kBlockSize - 1)) == 0) {
    record_blocks_.emplace_back(kBlockSize * sizeof(Record));
  }
  Record& record = RecordAt(position);
  record.time = entry.time;
  record.size = entry.size;
  record.kind = entry.kind;
  record.folder = entry.folder ? 1 : 0;
  SetPath(record, entry.relative_path, ascii);
  slots_[slot_index] = (std::uint64_t{hash} << 32) | (std::uint64_t{position} + 1);
  ++count_;
  return true;
}

bool ScanMap::Add(const CGather& record, bool case_sensitive) {
  return Add(ScanEntry{record.relative_path, record.time, record.size, record.kind,
                       record.folder != 0},
             case_sensitive);
}

ScanMap::Position ScanMap::Find(std::string_view relative_path, bool folder,
                                bool case_sensitive) const {
  if (lookup_released_) throw std::logic_error("scan map searched after its lookup was freed");
  bool ascii = false;
  const std::uint32_t hash = ScanKeyHash(relative_path, folder, &ascii);
  return Probe(relative_path, hash, ascii, folder, case_sensitive, nullptr);
}

void ScanMap::Load(Position position, CGather& out) const {
  const Record& record = RecordAt(position);
  out.relative_path.clear();
  const char* entry = EntryOf(record);
  PathStore::AppendPath(entry, out.relative_path);
  out.path_entry = entry;
  out.time = record.time;
  out.size = record.size;
  out.kind = record.kind;
  out.present = 0;
  out.folder = record.folder;
  out.folder_index = 0;
}

const char* ScanMap::PathEntry(Position position) const {
  return EntryOf(RecordAt(position));
}

CGather ScanMap::At(Position position) const {
  CGather record;
  Load(position, record);
  return record;
}

void ScanMap::MarkUnread(std::string_view relative_path, int error) {
  unread_.push_back({std::string(WithoutLeadingSeparator(relative_path)), error});
  unread_paths_.insert(unread_.back().path);
}

bool ScanMap::IsUnread(std::string_view relative_path, bool case_sensitive) const {
  if (unread_.empty()) return false;
  const std::string_view path = WithoutLeadingSeparator(relative_path);
  if (case_sensitive) {
    // The path and each folder above it, looked up: a tree with many unread places pairs as
    // fast as one with a few.
    if (unread_paths_.contains(std::string())) return true;
    for (std::size_t end = path.find(kPathSeparator);; end = path.find(kPathSeparator, end + 1)) {
      if (unread_paths_.contains(std::string(path.substr(0, end)))) return true;
      if (end == std::string_view::npos) return false;
    }
  }
  for (const UnreadPlace& unread : unread_) {
    const std::string& place = unread.path;
    if (place.empty()) return true;
    if (path.size() < place.size()) continue;
    if (path.size() > place.size() && path[place.size()] != kPathSeparator) continue;
    const std::string_view head = path.substr(0, place.size());
    if (case_sensitive ? head == place : text::EqualsNoCase(head, place)) return true;
  }
  return false;
}

void ScanMap::Clear() { *this = ScanMap(); }

void ScanMap::ReleaseLookup() {
  std::vector<std::uint64_t>().swap(slots_);
  lookup_released_ = true;
}

void ScanMap::ReleaseRecords(Position first, Position last) {
  last = static_cast<Position>(std::min<std::size_t>(last, count_));
  for (std::size_t block = (std::size_t{first} + kBlockSize - 1) >> kBlockBits;
       (block + 1) << kBlockBits <= last; ++block) {
    record_blocks_[block].Release();
  }
}

std::size_t ScanMap::MemoryBytes() const {
  std::size_t bytes = 0;
  for (const MappedBlock& block : record_blocks_) bytes += block ? kBlockSize * sizeof(Record) : 0;
  if (paths_) bytes += paths_->MemoryBytes();
  bytes += slots_.capacity() * sizeof(std::uint64_t);
  return bytes;
}

}  // namespace kovalt
