/*
 * Stores paths compactly as a prefix id plus a name inside aligned heap chunks, and hands out
 * 32-bit handles to them. InternPrefix gives each distinct prefix string one id. AddEntry writes
 * an entry (prefix id, varint name length, name bytes) into the current chunk and returns its Ref.
 * Each chunk begins with a pointer to its PathStore and is aligned to 256 KiB, so the static
 * helpers can rebuild the prefix and the full path from a bare entry pointer.
 */
#include "core/rows/path_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/rows/gather.h"

namespace kovalt {
namespace {

// Chunks are aligned to their size, so an entry's address rounded down gives its chunk, whose
// first bytes name the store. An entry too large for a chunk gets a chunk of its own, a
// multiple of the size, and lies at its start.
constexpr unsigned kChunkBits = 18;  // 256 KiB
constexpr std::size_t kChunkBytes = std::size_t{1} << kChunkBits;
constexpr std::size_t kHeaderBytes = 16;
// A handle: chunk number in the high bits, the entry's offset in 2-byte units in the low.
constexpr unsigned kOffsetBits = kChunkBits - 1;
// The offset takes 17 bits, which leaves 15 bits of a 32-bit handle for the chunk number: at most
// 32768 chunks.
constexpr std::size_t kMaxChunks = std::size_t{1} << (32 - kOffsetBits);

// Counts the bytes of the 7-bit varint that AddEntry writes for a length: 127 takes one byte, 128
// takes two.
std::size_t VarintSize(std::size_t value) {
  std::size_t n = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++n;
  }
  return n;
}

}  // namespace

void PathStore::ChunkDeleter::operator()(char* chunk) const { std::free(chunk); }

std::uint32_t PathStore::InternPrefix(std::string_view prefix) {
  // A repeat of the previous prefix is answered without a map lookup.
  if (last_prefix_ != kNoPrefix && prefixes_[last_prefix_] == prefix) return last_prefix_;
  if (const auto it = prefix_ids_.find(prefix); it != prefix_ids_.end()) {
    last_prefix_ = it->second;
    return last_prefix_;
  }
  // kNoPrefix is kept as the marker for an entry without a prefix, so real ids must stay below it.
  if (prefixes_.size() >= kNoPrefix) throw std::length_error("path store is full");
  const auto id = static_cast<std::uint32_t>(prefixes_.size());
  prefixes_.emplace_back(prefix);
  prefix_ids_.emplace(prefixes_.back(), id);
  last_prefix_ = id;
  return id;
}

PathStore::Ref PathStore::AddEntry(std::uint32_t prefix, std::string_view name) {
  const std::size_t needed = sizeof prefix + VarintSize(name.size()) + name.size();
  // Rounding up to even keeps offsets divisible by two for the handle; for example, needed 11
  // gives padded 12.
  const std::size_t padded = (needed + 1) & ~std::size_t{1};  // entries start at even offsets
  if (chunks_.empty() || chunk_capacity_ - chunk_used_ < padded) {
    if (chunks_.size() >= kMaxChunks) throw std::length_error("path store is full");
    const std::size_t size =
        std::max(kChunkBytes, (kHeaderBytes + padded + kChunkBytes - 1) & ~(kChunkBytes - 1));
    char* chunk = static_cast<char*>(std::aligned_alloc(kChunkBytes, size));
    if (chunk == nullptr) throw std::bad_alloc();
    PathStore* self = this;
    // The store's own address goes into the chunk header, and Of reads it back from any entry
    // pointer.
    std::memcpy(chunk, &self, sizeof self);
    chunks_.emplace_back(chunk);
    chunk_used_ = kHeaderBytes;
    chunk_capacity_ = size;
    chunk_bytes_ += size;
  }
  char* out = chunks_.back().get() + chunk_used_;
  std::memcpy(out, &prefix, sizeof prefix);
  char* p = out + sizeof prefix;
  // The length is written low 7 bits first, with the high bit set while more bytes follow: 300
  // becomes 0xAC 0x02.
  for (std::size_t v = name.size();; v >>= 7) {
    *p++ = static_cast<char>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0));
    if (v < 0x80) break;
  }
  std::memcpy(p, name.data(), name.size());
  // For example, an entry in chunk 2 at byte offset 40 gets the handle (2 << 17) | 20.
  const auto ref = static_cast<Ref>(((chunks_.size() - 1) << kOffsetBits) | (chunk_used_ >> 1));
  chunk_used_ += padded;
  // Later entries must not share an oversized chunk, so the next AddEntry allocates a new one.
  if (chunk_capacity_ > kChunkBytes) chunk_used_ = chunk_capacity_;  // its own chunk: full
  return ref;
}

const char* PathStore::Entry(Ref ref) const {
  const std::size_t chunk = ref >> kOffsetBits;
  const std::size_t offset = static_cast<std::size_t>(ref & ((Ref{1} << kOffsetBits) - 1)) << 1;
  return chunks_[chunk].get() + offset;
}

std::string_view PathStore::NameOf(const char* entry) {
  const char* p = entry + sizeof(std::uint32_t);
  std::size_t length = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*p++);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
  return {p, length};
}

std::uint32_t PathStore::PrefixIdOf(const char* entry) {
  std::uint32_t id = 0;
  std::memcpy(&id, entry, sizeof id);
  return id;
}

PathStore& PathStore::Of(const char* entry) {
  // Masking off the low 18 bits finds the chunk start, where AddEntry stored the owning store's
  // pointer. This also holds in an oversized chunk, because its single entry lies at offset 16.
  const auto chunk = reinterpret_cast<std::uintptr_t>(entry) & ~(std::uintptr_t{kChunkBytes} - 1);
  PathStore* store = nullptr;
  std::memcpy(&store, reinterpret_cast<const char*>(chunk), sizeof store);
  return *store;
}

std::string_view PathStore::PrefixOf(const char* entry) {
  const std::uint32_t id = PrefixIdOf(entry);
  return id == kNoPrefix ? std::string_view() : Of(entry).Prefix(id);
}

void PathStore::AppendPath(const char* entry, std::string& out) {
  const std::uint32_t id = PrefixIdOf(entry);
  if (id != kNoPrefix) {
    out += Of(entry).Prefix(id);
    out += kPathSeparator;
  }
  out += NameOf(entry);
}

std::size_t PathStore::PathSize(const char* entry) {
  const std::uint32_t id = PrefixIdOf(entry);
  const std::size_t name = NameOf(entry).size();
  // The extra one is the separator that AppendPath puts between the prefix and the name.
  return id == kNoPrefix ? name : Of(entry).Prefix(id).size() + 1 + name;
}

bool PathStore::PathEquals(const char* entry, std::string_view path) {
  const std::string_view name = NameOf(entry);
  if (!HasPrefix(entry)) return path == name;
  const std::string_view prefix = PrefixOf(entry);
  return path.size() == prefix.size() + 1 + name.size() && path.starts_with(prefix) &&
         path[prefix.size()] == kPathSeparator && path.ends_with(name);
}

std::size_t PathStore::MemoryBytes() const {
  std::size_t bytes = chunk_bytes_;
  for (const std::string& prefix : prefixes_) bytes += sizeof(std::string) + prefix.capacity();
  // Nodes of the prefix lookup: a pointer, the key view, the id and the bucket entry.
  bytes += prefix_ids_.size() * 48 + prefix_ids_.bucket_count() * sizeof(void*);
  return bytes;
}

}  // namespace kovalt
