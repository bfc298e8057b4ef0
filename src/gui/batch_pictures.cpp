/*
 * Draws the batch dialog's small pictures with QPainter onto transparent pixmaps while the program
 * runs. The helpers in the anonymous namespace each paint one element (page, lens, arrow, cross,
 * list lines) with a painter the caller has already set up. BatchKindPicture layers them by run
 * kind, BatchConfirmPicture draws a filled disc with a sign, and BatchButtonPicture draws the
 * 20-pixel icons of the list buttons. Each public function makes its own pixmap and painter.
 */
#include "gui/batch_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "core/batch/batch_row.h"

namespace kovalt::gui {
namespace {

constexpr int kSize = 16;

// The fill is needed because a new QPixmap's contents are undefined; transparency lets the menu
// show around the drawn shapes.
QPixmap Blank(int size = kSize) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A magnifier over a page: the checking runs; a pen over a page: the executing ones.
void Page(QPainter& p, QColor edge) {
  p.setPen(edge);
  p.setBrush(Qt::white);
  p.drawRect(2, 1, 10, 13);
  p.drawLine(4, 4, 10, 4);
  p.drawLine(4, 7, 10, 7);
}

void Lens(QPainter& p) {
  p.setPen(QPen(QColor(40, 40, 40), 1.6));
  p.setBrush(QColor(180, 220, 250, 200));
  // The lens sits over the page's lower right corner, and its handle runs to the bottom right.
  p.drawEllipse(QPointF(9.5, 9.5), 3.5, 3.5);
  p.drawLine(QPointF(12, 12), QPointF(15, 15));
}

// A closed arrow outline pointing right, filled without a border.
void Arrow(QPainter& p, QColor colour) {
  QPainterPath path;
  path.moveTo(6, 9); path.lineTo(10, 9); path.lineTo(10, 6); path.lineTo(15, 11);
  path.lineTo(10, 16); path.lineTo(10, 13); path.lineTo(6, 13);
  path.closeSubpath();
  p.fillPath(path, colour);
}

void Cross(QPainter& p) {
  p.setPen(QPen(QColor(200, 40, 40), 2.2));
  p.drawLine(8, 8, 14, 14);
  p.drawLine(14, 8, 8, 14);
}

void ListMark(QPainter& p) {
  p.setPen(QPen(QColor(30, 110, 60), 1.4));
  for (int y : {4, 7, 10}) p.drawLine(4, y, 10, y);
}

}  // namespace

QPixmap BatchKindPicture(std::uint16_t kind) {
  // Kinds past kBatchListSynchronise get a null pixmap, so their menu item shows no picture.
  if (kind > kBatchListSynchronise) return {};
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Both list kinds add the three green lines on the page; the two deletion kinds get a reddish
  // page edge instead of a blue one.
  const bool list = kind == kBatchListCompare || kind == kBatchListSynchronise;
  const bool deletion = kind == kBatchDeleteCheck || kind == kBatchDelete;
  Page(p, deletion ? QColor(160, 60, 60) : QColor(70, 90, 140));
  if (list) ListMark(p);
  // Kinds in range that no case names fall to default and get the blue arrow;
  // kBatchListSynchronise, for example, gets page, lines and arrow.
  switch (kind) {
    case kBatchCompare:
    case kBatchListCompare:
    case kBatchDeleteCheck:
      Lens(p);
      break;
    case kBatchDelete:
      Cross(p);
      break;
    default:
      Arrow(p, QColor(40, 110, 210));
      break;
  }
  return pixmap;
}

QPixmap BatchConfirmPicture(std::uint16_t confirm) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Only 0 gets the grey disc with "-"; any other value gets the blue disc with "?".
  const QColor colour = confirm == 0 ? QColor(130, 130, 130) : QColor(40, 120, 200);
  p.setBrush(colour);
  p.setPen(colour.darker(140));
  p.drawEllipse(1, 1, 13, 13);
  QFont font = p.font();
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 15, 15), Qt::AlignCenter,
             confirm == 0 ? QStringLiteral("-") : QStringLiteral("?"));
  return pixmap;
}

// Button 1059 returns straight after drawing its cross, up and down share the fill after the
// switch, and any other control returns a null icon.
QIcon BatchButtonPicture(int control) {
  QPixmap pixmap = Blank(20);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor blue(40, 70, 140);
  QPainterPath head;
  switch (control) {
    case 1059:  // delete the selected rows
      p.setPen(QPen(QColor(190, 40, 40), 2.4));
      p.drawLine(5, 5, 15, 15);
      p.drawLine(15, 5, 5, 15);
      return QIcon(pixmap);
    case 1061:  // up
      head.moveTo(10, 3); head.lineTo(17, 11); head.lineTo(13, 11); head.lineTo(13, 17);
      head.lineTo(7, 17); head.lineTo(7, 11); head.lineTo(3, 11);
      break;
    case 1062:  // down
      head.moveTo(10, 17); head.lineTo(17, 9); head.lineTo(13, 9); head.lineTo(13, 3);
      head.lineTo(7, 3); head.lineTo(7, 9); head.lineTo(3, 9);
      break;
    default:
      return {};
  }
  head.closeSubpath();
  p.fillPath(head, blue);
  return QIcon(pixmap);
}

}  // namespace kovalt::gui
