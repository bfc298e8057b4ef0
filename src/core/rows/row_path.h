// The relative path of a row. A row made from a listing names the listing's entry in its path
// store (and keeps that store alive), so a list of a million rows holds no copy of a path.
// Any other path (typed, read from a settings file, changed) is owned by the row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kovalt {

class RowPath {
 public:
  RowPath() = default;
  explicit RowPath(std::string_view path) { Assign(path); }
  // The path of an entry of a path store.
  static RowPath OfEntry(const char* entry);

  RowPath(const RowPath& other) { CopyFrom(other); }
  RowPath(RowPath&& other) noexcept : word_(other.word_) { other.word_ = 0; }
  RowPath& operator=(const RowPath& other) {
    if (this != &other) {
      RowPath copy(other);
      std::swap(word_, copy.word_);
    }
    return *this;
  }
  RowPath& operator=(RowPath&& other) noexcept {
    if (this != &other) {
      Release();
      word_ = other.word_;
      other.word_ = 0;
    }
    return *this;
  }
  RowPath& operator=(std::string_view path) {
    Assign(path);
    return *this;
  }
  ~RowPath() { Release(); }

  std::string String() const {
    std::string out;
    AppendTo(out);
    return out;
  }
  void AppendTo(std::string& out) const;
  std::size_t size() const;
  bool empty() const { return word_ == 0; }
  // The part after the last separator.
  std::string_view Name() const;

  friend bool operator==(const RowPath& a, std::string_view b) { return a.Equals(b); }
  friend bool operator==(const RowPath& a, const RowPath& b);

 private:
  static constexpr std::uintptr_t kOwnedBit = 1;

  bool Equals(std::string_view path) const;
  void Assign(std::string_view path);
  void CopyFrom(const RowPath& other);
  void Release();
  bool Owned() const { return (word_ & kOwnedBit) != 0; }
  const char* Address() const { return reinterpret_cast<const char*>(word_ & ~kOwnedBit); }
  std::string_view OwnedText() const;

  // 0 for an empty path; low bit set: an owned block (length in four bytes, then the bytes);
  // else the address of a path store's entry, whose store this row holds a reference on.
  std::uintptr_t word_ = 0;
};

struct CGather;

// Returns the path of a listed record: the listing's own copy when the record was loaded from
// a scan map, else a copy of its text.
RowPath PathOfRecord(const CGather& record);

inline std::ostream& operator<<(std::ostream& out, const RowPath& path) {
  return out << path.String();
}

}  // namespace kovalt
