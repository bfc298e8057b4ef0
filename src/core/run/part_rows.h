// The rows one part of a split pairing made, held until the parts before it are in the list.
// They are kept in blocks mapped one by one and handed over block by block, so the list grows
// as the blocks go: a part's rows never stand in memory twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "core/base/mapped_block.h"
#include "core/rows/result_row.h"

namespace kovalt {

class PartRows {
 public:
  PartRows() = default;
  PartRows(const PartRows&) = delete;
  PartRows& operator=(const PartRows&) = delete;
  ~PartRows() { Clear(); }

  // Keeps a row and whether its entry was found at the comparison folder.
  void Push(CResultRow&& row, bool found) {
    if (count_ % kRowsPerBlock == 0) blocks_.emplace_back(kRowsPerBlock * sizeof(CResultRow));
    new (At(count_)) CResultRow(std::move(row));
    found_.push_back(found ? 1 : 0);
    ++count_;
  }

  // Calls take(row, found) for every row in order, moving it out, and frees each block once
  // it is emptied.
  template <typename Take>
  void HandOver(Take&& take) {
    for (; handed_ < count_; ++handed_) {
      CResultRow* row = At(handed_);
      take(std::move(*row), found_[handed_] != 0);
      row->~CResultRow();
      if ((handed_ + 1) % kRowsPerBlock == 0) blocks_[handed_ / kRowsPerBlock].Release();
    }
    Clear();
  }

 private:
  static constexpr std::size_t kRowsPerBlock = 4096;

  CResultRow* At(std::size_t i) const {
    return static_cast<CResultRow*>(blocks_[i / kRowsPerBlock].data()) + i % kRowsPerBlock;
  }
  void Clear() {
    for (; handed_ < count_; ++handed_) At(handed_)->~CResultRow();
    blocks_.clear();
    found_.clear();
    count_ = 0;
    handed_ = 0;
  }

  std::vector<MappedBlock> blocks_;
  std::vector<std::uint8_t> found_;
  std::size_t count_ = 0;
  std::size_t handed_ = 0;  // rows moved out so far
};

}  // namespace kovalt
