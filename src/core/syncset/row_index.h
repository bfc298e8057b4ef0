// Row lookup by folder number and relative name, over a document's rows. A run that updates a
// million existing rows looks each one up, so this is a hash table; it holds only hashes and
// row numbers and reads the keys from the rows themselves, so indexing a list copies no name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rows/result_row.h"

namespace kovalt {

class RowIndex {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  void clear();
  // Makes room for n keys.
  void reserve(std::size_t n);

  // Returns the row number of the key (folder number, relative path) among rows, or nullopt.
  std::optional<std::size_t> Find(const std::vector<CResultRow>& rows, int folder,
                                  std::string_view relative_path) const;
  // Returns the row number of the key and false when rows has it already; otherwise notes the
  // key under row_number (the caller puts that row in place before the next call) and returns
  // it with true.
  std::pair<std::size_t, bool> TryEmplace(const std::vector<CResultRow>& rows, int folder,
                                          std::string_view relative_path,
                                          std::size_t row_number);

  // Equal when both note the same keys under the same row numbers.
  bool operator==(const RowIndex& other) const;

 private:
  static std::uint32_t Hash(int folder, std::string_view relative_path);
  // The slot holding the key, or the empty slot where it would go.
  std::size_t Probe(const std::vector<CResultRow>& rows, int folder,
                    std::string_view relative_path, std::uint32_t hash) const;
  void Grow();

  std::vector<std::uint64_t> slots_;  // hash << 32 | (row number + 1); 0 is empty
  std::size_t count_ = 0;
};

}  // namespace kovalt
