/*
 * Implements RowPath over one tagged word: zero for empty, an owned length block marked by the low
 * bit, or a path store entry whose store the row keeps alive with a reference. Every reader
 * branches on these three cases. Copies of an entry-backed path share the address and add a
 * reference, while copies of an owned path allocate their own block.
 */
#include "core/rows/row_path.h"

#include <cassert>

#include "core/rows/gather.h"
#include "core/rows/length_block.h"
#include "core/rows/path_store.h"

namespace kovalt {

RowPath RowPath::OfEntry(const char* entry) {
  RowPath path;
  // An entry with no name and no prefix is the empty path, kept as word 0 so that empty() holds;
  // no store reference is taken.
  if (PathStore::NameOf(entry).empty() && !PathStore::HasPrefix(entry)) return path;
  PathStore::Of(entry).AddRef();
  path.word_ = reinterpret_cast<std::uintptr_t>(entry);
  return path;
}

std::string_view RowPath::OwnedText() const { return LengthBlockText(Address()); }

RowPath PathOfRecord(const CGather& record) {
  if (record.path_entry == nullptr) return RowPath(record.relative_path);
  RowPath path = RowPath::OfEntry(record.path_entry);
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
  return Owned() ? OwnedText() == path : PathStore::PathEquals(Address(), path);
}

bool operator==(const RowPath& a, const RowPath& b) {
  if (a.word_ == b.word_) return true;
  // When a is owned or empty, b is compared against a's text directly; otherwise a is an entry, so
  // b is made into a string and compared by PathEquals without building a's path.
  if (a.Owned() || a.word_ == 0) return b.Equals(a.Owned() ? a.OwnedText() : std::string_view());
  return a.Equals(b.String());
}

void RowPath::Assign(std::string_view path) {
  if (path.empty()) {
    Release();
    return;
  }
  // path may lie inside this row's own block: copy before releasing.
  char* block = NewLengthBlock(path);
  Release();
  word_ = reinterpret_cast<std::uintptr_t>(block) | kOwnedBit;
}

void RowPath::CopyFrom(const RowPath& other) {
  if (other.word_ == 0) {
    word_ = 0;
  } else if (other.Owned()) {
    Assign(other.OwnedText());
  } else {
    // Called only from the copy constructor, so word_ starts at 0 and nothing is released; the
    // shared entry needs one more reference on its store.
    PathStore::Of(other.Address()).AddRef();
    word_ = other.word_;
  }
}

void RowPath::Release() {
  if (word_ == 0) return;
  if (Owned()) {
    delete[] Address();
  } else {
    // Dropping the last reference deletes the store, and the entry with it.
    PathStore::Of(Address()).Release();
  }
  word_ = 0;
}

}  // namespace kovalt
