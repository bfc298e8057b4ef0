/*
 * Works out column widths for the result list and the folder list without touching any widget:
 * callers pass in list widths and drags and apply the widths read back. ResultColumnWidths keeps
 * widths by position and the last list width, and every sizing (Fit, Resize, SetSizeColumns, and
 * SetMinimums once sized) ends in KeepMinimums. FolderColumnWidth follows one column against the
 * control width and reports when a new width should be set.
 */
#include "gui/column_widths.h"

#include <algorithm>
#include <cstdlib>

namespace kovalt::gui {
namespace {

// Shares in percent by position; with the size columns they add up to 120.
constexpr int kShares5[] = {35, 27, 11, 11, 16};
// Seven columns divide by 120 and five by 100, so either set fills the list: at 600 pixels the
// seven become 175, 135, 55, 50, 55, 50, 80.
constexpr int kShares7[] = {35, 27, 11, 10, 11, 10, 16};
// A column without a minimum is not squeezed below this to make room for the others.
constexpr int kFlexibleFloor = 60;

}  // namespace

void ResultColumnWidths::Restore(const std::vector<int>& widths, int list_width) {
  widths_ = widths;
  // Missing positions are padded with 0 and extra ones dropped, to the current column count.
  widths_.resize(size_columns_ ? 7 : 5, 0);
  sized_ = true;
  last_width_ = list_width;
}

void ResultColumnWidths::Fit(int list_width) {
  widths_.clear();
  if (size_columns_) {
    for (int share : kShares7) widths_.push_back(share * list_width / 120);
  } else {
    for (int share : kShares5) widths_.push_back(share * list_width / 100);
  }
  sized_ = true;
  last_width_ = list_width;
  KeepMinimums(list_width);
}

void ResultColumnWidths::SetMinimums(const std::vector<int>& minimums) {
  minimums_ = minimums;
  if (sized_) KeepMinimums(last_width_);
}

void ResultColumnWidths::KeepMinimums(int list_width) {
  // Minimums are ignored while their count differs from the column count, such as after the size
  // columns change until new minimums arrive.
  if (minimums_.size() != widths_.size()) return;
  int needed = 0;
  int flexible = 0;
  for (std::size_t i = 0; i < widths_.size(); ++i) {
    if (minimums_[i] > 0) {
      if (widths_[i] < minimums_[i]) {
        needed += minimums_[i] - widths_[i];
        widths_[i] = minimums_[i];
      }
    } else {
      flexible += widths_[i];
    }
  }
  // The columns fill the list as before: the extra comes out of the others, by their widths.
  const int total = [&] {
    int sum = 0;
    for (int w : widths_) sum += w;
    return sum;
  }();
  // Only the overflow past the list is taken back: if the raised columns still fit in the list,
  // nothing else is cut.
  int excess = std::min(needed, total - list_width);
  if (excess <= 0 || flexible <= 0) return;
  const int share_base = flexible;
  for (std::size_t i = 0; i < widths_.size() && excess > 0; ++i) {
    if (minimums_[i] > 0) continue;
    // Each flexible column gives its share of needed plus one, without going under kFlexibleFloor.
    // Example: needed 30, flexible widths 175 and 135 (base 310): the first gives min(115, 17) =
    // 17, the second min(75, 14) capped by the remaining 13.
    const int cut = std::min(widths_[i] - std::min(widths_[i], kFlexibleFloor),
                             static_cast<int>(static_cast<long long>(needed) * widths_[i] /
                                              share_base) + 1);
    const int taken = std::min(cut, excess);
    widths_[i] -= taken;
    excess -= taken;
  }
}

void ResultColumnWidths::Resize(int list_width) {
  if (!sized_) {
    Fit(list_width);
    return;
  }
  const int change = list_width - last_width_;
  // Smaller or larger changes only update the remembered width. Example: +14 over 7 columns moves
  // each by 2; -10 moves each by -1, and the rest is dropped.
  if (std::abs(change) >= 4 && std::abs(change) <= 32) {
    const int step = change / static_cast<int>(widths_.size());
    for (int& w : widths_) w += step;
  }
  last_width_ = list_width;
  KeepMinimums(list_width);
}

void ResultColumnWidths::SetSizeColumns(bool on) {
  if (on == size_columns_) return;
  size_columns_ = on;
  if (!sized_) return;
  if (on) {
    // name, result, base time, comp time, action -> with sizes at positions 3 and 5
    const int size_width = widths_[3] - 35;
    widths_ = {widths_[0] * 8 / 10, widths_[1] * 8 / 10, widths_[2], size_width, widths_[3],
               size_width, widths_[4]};
  } else {
    // Name and result grow by 5/4, undoing the 8/10 up to rounding (100 -> 80 -> 100).
    widths_ = {widths_[0] * 5 / 4, widths_[1] * 5 / 4, widths_[2], widths_[2], widths_[6]};
  }
  KeepMinimums(last_width_);
}

void ResultColumnWidths::Dragged(int position, int width) {
  // Positions out of range are ignored, and a drag is not held to the minimums.
  if (position >= 0 && position < static_cast<int>(widths_.size())) widths_[position] = width;
}

std::optional<int> FolderColumnWidth::Resize(int control_width) {
  if (!sized_) {
    // The first sizing waits for a positive width; a column under half the control becomes the
    // control less a seventh (700 gives 600), remembered as first_.
    if (control_width <= 0) return std::nullopt;
    if (column_ < control_width / 2) column_ = control_width - control_width / 7;
    first_ = column_;
    control_ = control_width;
    sized_ = true;
    return column_;
  }
  std::optional<int> apply;
  const int change = control_width - control_;
  // Changes over 3 pixels pull the column out of set ranges: 99 or less back to the first width,
  // 701 and up to two thirds, 901 and up to half, 1001 and up to a third; only jumps over 80 apply
  // it at once.
  if (std::abs(change) > 3) {
    if (column_ <= 99) {
      column_ = first_;
    } else if (column_ >= 1001) {
      column_ = column_ / 3;
    } else if (column_ >= 901) {
      column_ = column_ / 2;
    } else if (column_ >= 701) {
      column_ = column_ * 2 / 3;
    }
    if (change > 80) apply = column_;
  }
  // Changes of 1 to 80 pixels scale the column with the control: 600 at 700 becomes 600 * 720 /
  // 700 = 617 at 720.
  if (std::abs(change) >= 1 && std::abs(change) <= 80 && control_ > 0) {
    column_ = static_cast<int>(static_cast<long long>(column_) * control_width / control_);
    apply = column_;
  }
  // The control width is remembered only while the column is positive.
  if (column_ > 0) control_ = control_width;
  return apply;
}

}  // namespace kovalt::gui
