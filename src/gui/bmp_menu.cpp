/*
 * Gives QMenu a look of its own through a QProxyStyle that handles only non-separator menu items.
 * sizeFromContents fixes their height and width, and drawControl paints the background, focus
 * frame, tick, picture and text at fixed offsets; all else goes to the base style. CBmpMenu
 * installs one style per menu, and AddItem makes each action checkable and tags it with its
 * command number so handlers can read it back.
 */
#include "gui/bmp_menu.h"

#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace kovalt::gui {
namespace {

constexpr int kItemHeight = 18;
constexpr int kPictureLeft = 16;
constexpr int kTextLeft = 40;

class BmpMenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator) {
      return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    // 3 pixels a character and 40 for the pictures; a text wider than that still fits.
    const int by_count = 3 * static_cast<int>(item->text.size()) + kTextLeft;
    const int by_text = kTextLeft + item->fontMetrics.horizontalAdvance(item->text) + 12;
    return {std::max(by_count, by_text), kItemHeight};
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item ||
        item->menuItemType == QStyleOptionMenuItem::Separator) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    // Saving here and restoring at the end keeps the pen and antialiasing from reaching the next
    // item painted with this painter.
    painter->save();
    const QRect rect = item->rect;
    const bool highlighted = (item->state & State_Selected) != 0;
    const bool enabled = (item->state & State_Enabled) != 0;
    const QPalette& palette = item->palette;
    painter->fillRect(rect, highlighted ? palette.highlight() : palette.window());
    if (highlighted && (item->state & State_HasFocus) != 0) {
      QStyleOptionFocusRect focus;
      // Copies the shared option fields (state, palette, rect and so on) before narrowing the
      // frame one pixel inside the item.
      focus.QStyleOption::operator=(*item);
      focus.rect = rect.adjusted(1, 1, -1, -1);
      proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
    // A disabled item always gets the disabled text colour, even when highlighted.
    const QColor ink = !enabled      ? palette.color(QPalette::Disabled, QPalette::Text)
                       : highlighted ? palette.highlightedText().color()
                                     : palette.windowText().color();
    if (item->checked) {
      painter->setRenderHint(QPainter::Antialiasing);
      QPainterPath tick;
      const int y = rect.top() + rect.height() / 2;
      tick.moveTo(rect.left() + 3, y);
      tick.lineTo(rect.left() + 6, y + 3);
      tick.lineTo(rect.left() + 12, y - 4);
      painter->setPen(QPen(ink, 2));
      painter->drawPath(tick);
    }
    if (!item->icon.isNull()) {
      // Disabled mode greys the picture along with the text.
      const QPixmap picture =
          item->icon.pixmap(16, 16, enabled ? QIcon::Normal : QIcon::Disabled);
      painter->drawPixmap(rect.left() + kPictureLeft, rect.top() + (rect.height() - 16) / 2,
                          picture);
    }
    painter->setPen(ink);
    const QRect text_rect(rect.left() + kTextLeft, rect.top(), rect.width() - kTextLeft,
                          rect.height());
    painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      item->text);
    painter->restore();
  }
};

}  // namespace

CBmpMenu::CBmpMenu(QWidget* parent) : QMenu(parent) {
  // Giving the style the menu as parent ties its lifetime to the menu, since setStyle does not
  // take ownership.
  auto* style = new BmpMenuStyle;
  style->setParent(this);
  setStyle(style);
}

QAction* CBmpMenu::AddItem(int id, const QString& text, const QPixmap& picture, bool checked) {
  QAction* action = addAction(QIcon(picture), text);
  action->setObjectName(QString::number(id));
  action->setData(id);
  // Checkable is what makes item->checked follow the state, so the tick appears only for checked
  // items.
  action->setCheckable(true);
  action->setChecked(checked);
  return action;
}

}  // namespace kovalt::gui
