// The names and folder prefixes of listed paths, held once for a scan map and for every row
// made from it. A path is a folder prefix (the text before its last separator, interned) and
// the entry's own name; a tree of a million entries mostly repeats a few thousand prefixes.
//
// The store is filled by one thread and read-only afterwards. It counts its references: a row
// that names one of its entries keeps it alive after the scan map is gone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kovalt {

class PathStore {
 public:
  using Ref = std::uint32_t;                           // an entry, compact
  static constexpr std::uint32_t kNoPrefix = 0xFFFFFFFFu;  // a path without a separator

  PathStore() = default;
  PathStore(const PathStore&) = delete;
  PathStore& operator=(const PathStore&) = delete;

  // Returns the id of a folder prefix, adding it when it is new.
  std::uint32_t InternPrefix(std::string_view prefix);
  // Adds an entry: a name under a prefix id (or kNoPrefix). Returns its handle.
  Ref AddEntry(std::uint32_t prefix, std::string_view name);

  // Returns the address of an entry; it stays valid as long as the store lives.
  const char* Entry(Ref ref) const;

  // Readers of an entry's address, without the store at hand.
  static std::string_view NameOf(const char* entry);
  static std::uint32_t PrefixIdOf(const char* entry);
  static std::string_view PrefixOf(const char* entry);  // "" when it has none
  static bool HasPrefix(const char* entry) { return PrefixIdOf(entry) != kNoPrefix; }
  // Appends the whole path: prefix, separator and name.
  static void AppendPath(const char* entry, std::string& out);
  static std::size_t PathSize(const char* entry);
  // True when the whole path is exactly path, compared without making it.
  static bool PathEquals(const char* entry, std::string_view path);
  // The store an entry lives in, found from the entry's address alone.
  static PathStore& Of(const char* entry);

  std::string_view Prefix(std::uint32_t id) const { return prefixes_[id]; }

  // Reference counting: a new store has none; the last Release deletes it.
  void AddRef() { references_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  // Returns the bytes the store holds from the heap (approximate).
  std::size_t MemoryBytes() const;

 private:
  struct ChunkDeleter {
    void operator()(char* chunk) const;
  };
  ~PathStore() = default;

  std::atomic<std::size_t> references_{0};
  std::vector<std::unique_ptr<char, ChunkDeleter>> chunks_;
  std::size_t chunk_used_ = 0;
  std::size_t chunk_capacity_ = 0;
  std::size_t chunk_bytes_ = 0;
  std::deque<std::string> prefixes_;  // element addresses stay put, so views stay valid
  std::unordered_map<std::string_view, std::uint32_t> prefix_ids_;
  std::uint32_t last_prefix_ = kNoPrefix;  // consecutive entries mostly share a folder
};

// An owning reference to a store.
class PathStoreRef {
 public:
  PathStoreRef() = default;
  explicit PathStoreRef(PathStore* store) : store_(store) {
    if (store_) store_->AddRef();
  }
  PathStoreRef(const PathStoreRef& other) : PathStoreRef(other.store_) {}
  PathStoreRef(PathStoreRef&& other) noexcept : store_(other.store_) { other.store_ = nullptr; }
  PathStoreRef& operator=(PathStoreRef other) noexcept {
    std::swap(store_, other.store_);
    return *this;
  }
  ~PathStoreRef() {
    if (store_) store_->Release();
  }
  PathStore* get() const { return store_; }
  PathStore* operator->() const { return store_; }
  PathStore& operator*() const { return *store_; }
  explicit operator bool() const { return store_ != nullptr; }

 private:
  PathStore* store_ = nullptr;
};

}  // namespace kovalt
