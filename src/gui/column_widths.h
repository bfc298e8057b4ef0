// The column-width rules of the two lists: shares of the result list's width, the small
// follow-up of its resizes, the size columns turned on and off, and the folder list's column.
#pragma once

#include <optional>
#include <vector>

namespace kovalt::gui {

// Result list columns by position: five, or seven with a size column after each time column.
class ResultColumnWidths {
 public:
  explicit ResultColumnWidths(bool size_columns) : size_columns_(size_columns) {}

  // Widths by position (empty until the list is first sized).
  const std::vector<int>& Widths() const { return widths_; }
  bool SizeColumns() const { return size_columns_; }
  bool Sized() const { return sized_; }

  // Takes widths kept from an earlier session (by position); the list then counts as sized.
  void Restore(const std::vector<int>& widths, int list_width);

  // The list's width changed: the first sizing shares it out; later changes of 4 to 32 pixels
  // either way move every column by the change divided by the number of columns. The width
  // is remembered every time.
  void Resize(int list_width);

  // Turns the size columns on (five columns become seven) or off, adjusting the widths when
  // the list has been sized.
  void SetSizeColumns(bool on);

  // Shares the width out again ("Fit").
  void Fit(int list_width);

  // The user dragged the divider of a column.
  void Dragged(int position, int width);

  // The widths below which the columns at each position cut their texts (0: any width), for
  // the time and size columns from the font's metrics. Every sizing keeps the columns at
  // least this wide and takes what they need from the columns without one.
  void SetMinimums(const std::vector<int>& minimums);

 private:
  void KeepMinimums(int list_width);

  std::vector<int> widths_;
  std::vector<int> minimums_;
  bool size_columns_;
  bool sized_ = false;
  int last_width_ = 0;
};

// The folder list's single column.
class FolderColumnWidth {
 public:
  // The control's width changed; returns the column width to apply now, if any.
  std::optional<int> Resize(int control_width);
  // The user dragged the column's divider to width.
  void Dragged(int width) { column_ = width; }
  int Column() const { return column_; }
  // Sets the column width before the first sizing (a width kept with the sync set).
  void SetInitial(int width) { column_ = width; }

 private:
  int column_ = 0;
  int first_ = 0;
  int control_ = 0;
  bool sized_ = false;
};

}  // namespace kovalt::gui
