/*
 * Holds a row's relative path in one word, in one of three forms: zero for an empty path, a
 * pointer to a PathStore entry shared by reference count, or an owned heap block of a four-byte
 * length followed by the text, told apart by Owned(). Each method branches on these forms; OfEntry
 * and CopyFrom take a reference or a copy, Assign makes an owned block, and Release gives back
 * whichever the word holds.
 */
#include "core/compare/row_path.h"

#include <cassert>
#include <cstring>

#include "core/compare/gather.h"
#include "core/compare/path_store.h"

namespace kovalt {

RowPath RowPath::OfEntry(const char* entry) {
  RowPath path;
  // An entry with neither a name nor a prefix stays the empty form, and no reference is taken.
  if (PathStore::NameOf(entry).empty() && !PathStore::HasPrefix(entry)) return path;
  // The reference keeps the entry alive for this row; Release returns it.
  PathStore::Of(entry).AddRef();
  path.word_ = reinterpret_cast<std::uintptr_t>(entry);
  return path;
}

std::string_view RowPath::OwnedText() const {
  const char* block = Address();
  std::uint32_t length = 0;
  // The block's first four bytes hold the length in host order; the text follows with no
  // terminator.
  std::memcpy(&length, block, sizeof length);
  return {block + sizeof length, length};
}

RowPath PathOfRecord(const CGather& record) {
  // A record without a store entry gets its own copy of the text.
  if (record.path_entry == nullptr) return RowPath(record.relative_path);
  RowPath path = RowPath::OfEntry(record.path_entry);
  // In debug builds, checks that the entry spells the same path as the record's text.
  assert(path == std::string_view(record.relative_path));
  return path;
}

void RowPath::AppendTo(std::string& out) const {
  if (word_ == 0) return;
  if (Owned()) {
    out += OwnedText();
  } else {
    PathStore::AppendPath(Address(), out);
  }
}

std::size_t RowPath::size() const {
  if (word_ == 0) return 0;
  return Owned() ? OwnedText().size() : PathStore::PathSize(Address());
}

std::string_view RowPath::Name() const {
  if (word_ == 0) return {};
  if (!Owned()) return PathStore::NameOf(Address());
  const std::string_view text = OwnedText();
  const std::size_t separator = text.rfind(kPathSeparator);
  return separator == std::string_view::npos ? text : text.substr(separator + 1);
}

bool RowPath::Equals(std::string_view path) const {
  if (word_ == 0) return path.empty();
  if (Owned()) return OwnedText() == path;
  const char* entry = Address();
  const std::string_view name = PathStore::NameOf(entry);
  // Without a prefix the path is the name alone; with one it must be prefix, separator, name,
  // checked by length and both ends without building the string. Example: prefix "/sub" and name
  // "a" need length 4 + 1 + 1 = 6.
  if (!PathStore::HasPrefix(entry)) return path == name;
  const std::string_view prefix = PathStore::PrefixOf(entry);
  return path.size() == prefix.size() + 1 + name.size() && path.starts_with(prefix) &&
         path[prefix.size()] == kPathSeparator && path.ends_with(name);
}

bool operator==(const RowPath& a, const RowPath& b) {
  if (a.word_ == b.word_) return true;
  // Equal words mean the same entry or block. An owned or empty a is compared as text against b;
  // otherwise a is a store entry and is matched against b's full text.
  if (a.Owned() || a.word_ == 0) return b.Equals(a.Owned() ? a.OwnedText() : std::string_view());
  return a.Equals(b.String());
}

void RowPath::Assign(std::string_view path) {
  if (path.empty()) {
    Release();
    return;
  }
  // path may lie inside this row's own block: copy before releasing.
  const auto length = static_cast<std::uint32_t>(path.size());
  // Room for the four length bytes plus the text.
  char* block = new char[sizeof length + path.size()];
  std::memcpy(block, &length, sizeof length);
  std::memcpy(block + sizeof length, path.data(), path.size());
  Release();
  word_ = reinterpret_cast<std::uintptr_t>(block) | kOwnedBit;
}

void RowPath::CopyFrom(const RowPath& other) {
  if (other.word_ == 0) {
    word_ = 0;
  } else if (other.Owned()) {
    // An owned path is copied into a new block so that each RowPath frees only its own.
    Assign(other.OwnedText());
  } else {
    // A store entry is shared by adding a reference rather than copying.
    PathStore::Of(other.Address()).AddRef();
    word_ = other.word_;
  }
}

void RowPath::Release() {
  if (word_ == 0) return;
  if (Owned()) {
    delete[] Address();
  } else {
    PathStore::Of(Address()).Release();
  }
  // Clearing the word makes a second Release do nothing.
  word_ = 0;
}

}  // namespace kovalt
