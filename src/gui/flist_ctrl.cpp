/*
 * Shows the rows of ResultTableModel, painted by ResultRowDelegate, and keeps the column widths in
 * a ResultColumnWidths. Every width change goes into widths_ first: a divider drag, stored widths,
 * a fit or a resize. ApplyWidths then pushes widths_ to the header while applying_ is set, so the
 * header's own resize signals are not taken as drags. TextWidths supplies the minimum widths of
 * the time and size columns. Selection, the row menu and double clicks reach the form only as
 * sorted row numbers and signals.
 */
#include "gui/flist_ctrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "core/rows/result_row.h"
#include "core/syncset/row_display.h"
#include "gui/command_ids.h"
#include "gui/qt_text.h"
#include "gui/result_row_delegate.h"
#include "gui/result_table_model.h"
#include "gui/texts.h"

namespace kovalt::gui {

CFlistCtrl::CFlistCtrl(ResultTableModel& model, const ImageStrips& images, QWidget* parent)
    : QTableView(parent), model_(model), widths_(model.SizeColumns()) {
  setObjectName(QStringLiteral("1018"));
  setModel(&model);
  setItemDelegate(new ResultRowDelegate(model, images, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Uniform rows: the header never asks the model for a row's size.
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is the font height plus 4, but at least 18 pixels.
  verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  // A header click is only passed on as ColumnClicked; the view sorts nothing itself, and
  // SetSortImage draws the indicator.
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CFlistCtrl::ColumnClicked);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) {
            // Only the user's drag of a divider is remembered: the header also resizes its
            // sections when the model switches its columns.
            if (!applying_ && size > 0 && QApplication::mouseButtons() != Qt::NoButton) {
              widths_.Dragged(section, size);
            }
          });
  // A model reset may change the columns, so the kept widths are pushed to the header again.
  connect(&model, &QAbstractItemModel::modelReset, this, &CFlistCtrl::ApplyWidths);
  widths_.SetMinimums(TextWidths());
}

// Collects the rows of every selection range; ranges can cover the same row, so sorting and unique
// leave each row once, e.g. ranges 2-3 and 3-4 give 2, 3, 4.
std::vector<std::size_t> CFlistCtrl::SelectedItems() const {
  std::vector<std::size_t> items;
  if (!selectionModel()) return items;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      items.push_back(static_cast<std::size_t>(row));
    }
  }
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

void CFlistCtrl::SetSortImage(int position, bool second_direction) {
  QHeaderView* header = horizontalHeader();
  if (position < 0) {
    header->setSortIndicatorShown(false);
    return;
  }
  header->setSortIndicatorShown(true);
  header->setSortIndicator(position, second_direction ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CFlistCtrl::RestoreWidths(const std::array<std::int32_t, 7>& widths) {
  // An all-zero array marks widths never sized and is ignored, leaving the current widths in
  // place.
  if (std::all_of(widths.begin(), widths.end(), [](int w) { return w == 0; })) return;
  widths_.Restore(std::vector<int>(widths.begin(), widths.end()), viewport()->width());
  ApplyWidths();
}

std::array<std::int32_t, 7> CFlistCtrl::KeptWidths() const {
  std::array<std::int32_t, 7> kept{};
  const auto& widths = widths_.Widths();
  // Copies at most seven widths; with fewer columns the rest stay 0.
  for (std::size_t i = 0; i < widths.size() && i < kept.size(); ++i) kept[i] = widths[i];
  return kept;
}

void CFlistCtrl::SizeColumnsChanged(bool on) {
  widths_.SetSizeColumns(on);
  // The switched columns need new minimum widths, which UpdateTextWidths measures and applies.
  UpdateTextWidths();
}

void CFlistCtrl::Fit() {
  widths_.Fit(viewport()->width());
  ApplyWidths();
}

// One minimum per column position: 0 for columns other than time and size, otherwise the larger of
// the text width plus 16 and the title width plus 20; a 100-pixel text under a 60-pixel title
// gives 116.
std::vector<int> CFlistCtrl::TextWidths() const {
  // The widest texts the time and size columns hold: a whole time stamp behind its image or
  // folder letter box, and a size of nearly 10 GB in the size mode's wording.
  constexpr std::uint64_t kWidestSize = 9'999'999'999;
  constexpr int kPadding = 6 + 10;  // the delegate's margins and a little air
  const QFontMetrics metrics(font());
  QFont bold = font();
  bold.setBold(true);
  const int letter_box = QFontMetrics(bold).height() + 2 + 2;
  const QFontMetrics header(horizontalHeader()->font());
  std::vector<int> minimums;
  for (int position = 0; position < model_.columnCount(); ++position) {
    const auto column = model_.ColumnAt(position);
    int text = 0;
    // The base time adds 19 pixels in front of its sample text, the comparison time a letter box
    // of the bold font's height plus 4.
    if (column == ResultColumn::kBaseTime) {
      text = 19 + metrics.horizontalAdvance(QStringLiteral("基-88/88/88,88:88"));
    } else if (column == ResultColumn::kCompTime) {
      text = letter_box + metrics.horizontalAdvance(QStringLiteral("-88/88/88,88:88"));
    } else if (column == ResultColumn::kBaseSize || column == ResultColumn::kCompSize) {
      // The sample size is worded in the model's current size mode, so this minimum changes with
      // that mode.
      text = metrics.horizontalAdvance(Q(FormatSizeText(kWidestSize, model_.SizeMode())));
    } else {
      minimums.push_back(0);
      continue;
    }
    const int title =
        header.horizontalAdvance(model_.headerData(position, Qt::Horizontal, Qt::DisplayRole).toString()) + 20;
    minimums.push_back(std::max(text + kPadding, title));
  }
  return minimums;
}

void CFlistCtrl::UpdateTextWidths() {
  widths_.SetMinimums(TextWidths());
  ApplyWidths();
}

void CFlistCtrl::ApplyWidths() {
  const auto& widths = widths_.Widths();
  applying_ = true;
  for (int i = 0; i < static_cast<int>(widths.size()) && i < model_.columnCount(); ++i) {
    // applying_ keeps these resizes from being recorded as drags; no section is made narrower than
    // 8 pixels, and only sections present in both widths_ and the model are set.
    horizontalHeader()->resizeSection(i, std::max(widths[static_cast<std::size_t>(i)], 8));
  }
  applying_ = false;
}

void CFlistCtrl::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The first sizing waits until the list is shown and its window has settled.
  if (!widths_.Sized() || viewport()->width() <= 0) return;
  // Later resizes share the new viewport width out again through widths_.
  widths_.Resize(viewport()->width());
  ApplyWidths();
}

void CFlistCtrl::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  if (widths_.Sized()) return;
  // Waits one pass of the event loop so the viewport has its final width before the first sizing;
  // the checks repeat there because the state may have changed meanwhile.
  QTimer::singleShot(0, this, [this] {
    if (widths_.Sized() || viewport()->width() <= 0) return;
    widths_.Resize(viewport()->width());
    ApplyWidths();
  });
}

bool CFlistCtrl::FillRowMenu(QMenu& menu) {
  const auto items = SelectedItems();
  if (items.empty()) return false;
  const bool deletion = list_kind_ == kListDelete;
  menu.setTitle(deletion ? QStringLiteral("行属性2") : QStringLiteral("行属性"));
  auto add = [&](int id, std::string_view label) {
    QAction* action = menu.addAction(Q(label));
    action->setObjectName(QString::number(id));
    // Each action carries its command id as object name and emits RowCommand with it.
    connect(action, &QAction::triggered, this, [this, id] { emit RowCommand(id); });
    return action;
  };
  QAction* withdraw =
      add(kIdWithdrawAction, deletion ? text::kRowsWithdrawDelete : text::kRowsWithdrawCopy);
  QAction* allow = add(kIdAllowAction, deletion ? text::kRowsAllowDelete : text::kRowsAllowCopy);
  const CResultRow* first = model_.RowAt(static_cast<int>(items.front()));
  // Only the first selected row decides: with its action bit set the allow entry is disabled,
  // otherwise the withdraw entry; a missing row counts as without the bit.
  const bool has_action = first && (first->action_code & kActionBit);
  (has_action ? allow : withdraw)->setEnabled(false);
  menu.addSeparator();
  add(kIdTool1, text::kRowsTool1);
  add(kIdTool2, text::kRowsTool2);
  add(kIdTool3, text::kRowsTool3);
  add(kIdOpenAssociated, text::kRowsAssociated);
  menu.addSeparator();
  add(kIdRunSelectedRows, text::kRowsRunSelected);
  add(kIdRemoveRows, text::kRowsRemove);
  return true;
}

void CFlistCtrl::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  if (FillRowMenu(menu)) menu.exec(MenuPosition(event));
}

QPoint CFlistCtrl::MenuPosition(const QContextMenuEvent* event) const {
  if (event->reason() != QContextMenuEvent::Keyboard) return event->globalPos();
  // The menu key opens the menu under the current row (or the first selected one).
  QModelIndex row = currentIndex();
  // The current row counts only while it is selected; otherwise the first selected row is used.
  if (!row.isValid() || !selectionModel()->isSelected(row)) {
    const auto items = SelectedItems();
    if (!items.empty()) row = model()->index(static_cast<int>(items.front()), 0);
  }
  QRect rect = visualRect(row.siblingAtColumn(0));
  // A row that is invalid or out of view falls back to an empty rectangle at the viewport's
  // corner, so the menu opens 24 pixels in from it.
  if (!row.isValid() || !viewport()->rect().intersects(rect)) rect = QRect(0, 0, 0, 0);
  return viewport()->mapToGlobal(QPoint(rect.left() + 24, rect.bottom()));
}

void CFlistCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base handler runs first so the click's selection is in place before it is checked.
  QTableView::mouseDoubleClickEvent(event);
  if (!SelectedItems().empty()) emit RowsDoubleClicked();
}

}  // namespace kovalt::gui
