/*
 * Paints each result cell by hand. It fills the cell with the selection highlight, or with the
 * colour ResultRowBackground gives the row's action code, or with the palette base. It then draws
 * a 16-pixel image or a letter box before the text in some columns, and finally the elided text.
 * The column is found through the model's ColumnAt, because positions depend on whether the size
 * columns are on. Painter state is saved and restored around all of it.
 */
#include "gui/result_row_delegate.h"

#include <QApplication>
#include <QPainter>

#include "gui/result_table_model.h"
#include "gui/row_colours.h"

namespace kovalt::gui {

void ResultRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const auto code = index.data(ResultTableModel::kActionCodeRole).toUInt();
  const bool selected = option.state & QStyle::State_Selected;
  const auto state_colour = ResultRowBackground(code);
  const QColor row_colour = state_colour.value_or(option.palette.base().color());
  // The state colours are light: their rows keep dark text under a dark look too.
  const QColor text_colour = selected       ? option.palette.highlightedText().color()
                             : state_colour ? QColor(Qt::black)
                                            : option.palette.text().color();
  painter->save();
  painter->fillRect(option.rect, selected ? option.palette.highlight().color() : row_colour);
  painter->setPen(text_colour);
  painter->setFont(option.font);

  // 3-pixel side margins; r narrows further past each prefix drawn, so the text always starts
  // after it.
  QRect r = option.rect.adjusted(3, 0, -3, 0);
  QString text = index.data(Qt::DisplayRole).toString();
  const auto column = model_.ColumnAt(index.column());
  // Centres a 16-pixel image vertically: in a 22-pixel row it starts 3 pixels below the top.
  const int icon_top = r.top() + (r.height() - 16) / 2;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  if (column == ResultColumn::kName) {
    painter->drawPixmap(r.left(), icon_top,
                        images_.Result(index.data(ResultTableModel::kImageIndexRole).toInt()));
    // 16 pixels of image plus a 3-pixel gap.
    r.setLeft(r.left() + 19);
  } else if (column == ResultColumn::kBaseTime) {
    // Image 9 of the result strip goes before every base time, whatever the row's action.
    painter->drawPixmap(r.left(), icon_top, images_.Result(9));
    r.setLeft(r.left() + 19);
  } else if (column == ResultColumn::kCompTime && !text.isEmpty()) {
    // The folder letter in a small box of the row's colour, in the bold font.
    QFont bold = option.font;
    bold.setBold(true);
    // The box side is the bold font's height plus 2, capped at 2 less than the row: a 20-pixel row
    // with a 15-pixel font gives min(18, 17) = 17.
    const int box = std::min(r.height() - 2, QFontMetrics(bold).height() + 2);
    const QRect box_rect(r.left(), r.top() + (r.height() - box) / 2, box, box);
    painter->fillRect(box_rect, row_colour);
    painter->setPen(QColor(110, 110, 110));
    painter->drawRect(box_rect.adjusted(0, 0, -1, -1));
    painter->setFont(bold);
    painter->setPen(state_colour ? QColor(Qt::black) : option.palette.text().color());
    // Only the first character goes in the box; the rest of the text is drawn after it.
    painter->drawText(box_rect, Qt::AlignCenter, text.left(1));
    painter->setFont(option.font);
    painter->setPen(text_colour);
    text = text.mid(1);
    r.setLeft(r.left() + box + 2);
  } else if (column == ResultColumn::kBaseSize || column == ResultColumn::kCompSize) {
    align = Qt::AlignRight | Qt::AlignVCenter;
  }
  painter->drawText(r, static_cast<int>(align),
                    option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
  // The focus frame is drawn last, so it stays on top of the fill and the text.
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.rect = option.rect.adjusted(0, 0, -1, -1);
    focus.state = option.state;
    focus.backgroundColor = option.palette.highlight().color();
    QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
  }
  painter->restore();
}

}  // namespace kovalt::gui
