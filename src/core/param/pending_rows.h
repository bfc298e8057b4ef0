// Rows a run has made, waiting to be shown by the front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kovalt {

// Rows waiting to be shown by the front end. The worker appends, the UI thread reads.
class PendingRows {
 public:
  // Appends a row index and returns the new count.
  std::size_t Append(std::size_t row_index) {
    std::lock_guard lock(mutex_);
    rows_.push_back(row_index);
    return rows_.size();
  }
  // Returns the row index at position i (0-based), or SIZE_MAX when there is none.
  std::size_t At(std::size_t i) const {
    std::lock_guard lock(mutex_);
    return i < rows_.size() ? rows_[i] : SIZE_MAX;
  }
  std::size_t Size() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::size_t> rows_;
};

}  // namespace kovalt
