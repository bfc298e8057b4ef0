/*
 * Draws every picture the two lists and the form's buttons use, with QPainter, so the images come
 * from code. The ImageStrips constructor paints the ten result images and the base-folder image
 * once, through small helpers that each start from a transparent 16 by 16 pixmap. Result hands
 * those stored pixmaps back by index. Button paints a new 20 by 20 icon on each call, picked by
 * control number.
 */
#include "gui/row_images.h"

#include <QPainter>
#include <QPainterPath>

namespace kovalt::gui {
namespace {

// Side of every strip image in pixels; the coordinates in Arrow, Disc, Clock and Folder assume
// this 16 by 16 grid.
constexpr int kSize = 16;

QPixmap Blank() {
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap's contents are undefined, so it is cleared to transparent; the corners left
  // unpainted then show the row's background.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// An arrow pointing right (or left) in colour.
QPixmap Arrow(QColor colour, bool right) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  if (right) {
    // Right arrow: a shaft from x 2 to 8 between y 6 and 10, then a head from x 8 to the tip at
    // (14, 8), spanning y 2 to 14. The left arrow mirrors each x as 16 minus x, so 2 becomes 14
    // and 8 stays 8.
    path.moveTo(2, 6); path.lineTo(8, 6); path.lineTo(8, 2); path.lineTo(14, 8);
    path.lineTo(8, 14); path.lineTo(8, 10); path.lineTo(2, 10);
  } else {
    path.moveTo(14, 6); path.lineTo(8, 6); path.lineTo(8, 2); path.lineTo(2, 8);
    path.lineTo(8, 14); path.lineTo(8, 10); path.lineTo(14, 10);
  }
  path.closeSubpath();
  p.fillPath(path, colour);
  // darker(150) divides the colour's brightness by 1.5, giving the outline a darker shade of the
  // fill.
  p.setPen(colour.darker(150));
  p.drawPath(path);
  return pixmap;
}

QPixmap Disc(QColor colour, QString glyph) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colour);
  p.setPen(colour.darker(150));
  // Circle 13 pixels across, from 1 to 14, with its centre at 7.5, leaving a pixel of margin for
  // the antialiased pen.
  p.drawEllipse(1, 1, kSize - 3, kSize - 3);
  QFont font = p.font();
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  // The 15 by 15 text box is also centred at 7.5, so AlignCenter puts the glyph on the disc's
  // centre.
  p.drawText(QRect(0, 0, kSize - 1, kSize - 1), Qt::AlignCenter, glyph);
  return pixmap;
}

QPixmap Clock() {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(250, 250, 235));
  p.setPen(QColor(90, 90, 90));
  p.drawEllipse(2, 2, 12, 12);
  // Both hands start at the centre (8, 8): one points straight up, the shorter one to the right
  // and slightly down.
  p.drawLine(8, 8, 8, 4);
  p.drawLine(8, 8, 11, 9);
  return pixmap;
}

QPixmap Folder(QColor colour) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setPen(colour.darker(160));
  p.setBrush(colour);
  p.drawRect(1, 4, 13, 10);
  // The tab sits on the body's top edge at the left, from y 2 to 4.
  p.drawRect(1, 2, 6, 2);
  return pixmap;
}

}  // namespace

ImageStrips::ImageStrips() {
  result_[0] = Disc(QColor(70, 150, 70), QStringLiteral("="));   // same
  result_[1] = Arrow(QColor(40, 90, 200), true);                  // overwrite planned
  result_[2] = Arrow(QColor(220, 120, 30), false);                // comparison newer
  result_[3] = Disc(QColor(200, 40, 40), QStringLiteral("×"));   // failed
  result_[4] = Disc(QColor(120, 120, 120), QStringLiteral("?"));
  result_[5] = Disc(QColor(30, 120, 200), QStringLiteral("+"));  // missing, to be copied
  result_[6] = Disc(QColor(120, 120, 120), QStringLiteral("-"));
  result_[7] = Disc(QColor(120, 120, 120), QStringLiteral("!"));
  result_[8] = Disc(QColor(160, 160, 160), QStringLiteral("・"));  // no action
  result_[9] = Clock();
  base_folder_ = Folder(QColor(240, 200, 80));
}

const QPixmap& ImageStrips::Result(int index) const {
  // Any index outside 0 to 9, negatives included, gets image 8, the no-action disc, instead of
  // failing.
  if (index < 0 || index >= static_cast<int>(result_.size())) return result_[8];
  return result_[static_cast<std::size_t>(index)];
}

QIcon ImageStrips::Button(int control) const {
  // Nothing is cached: each call paints a new pixmap.
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(40, 70, 140), 2.2);
  p.setPen(pen);
  switch (control) {
    case 1011:  // add
      p.drawLine(10, 4, 10, 16);
      p.drawLine(4, 10, 16, 10);
      break;
    case 1012:  // delete
      p.setPen(QPen(QColor(190, 40, 40), 2.2));
      p.drawLine(5, 5, 15, 15);
      p.drawLine(15, 5, 5, 15);
      break;
    case 1019:  // modify
      p.drawLine(5, 15, 15, 5);
      p.drawLine(4, 16, 7, 16);
      break;
    case 1017: {  // rotate
      // drawArc takes angles in sixteenths of a degree: it starts at 30 degrees and runs 280
      // degrees counter-clockwise. That leaves a 50-degree gap on the right, and the filled head
      // is drawn near the 30-degree end.
      p.drawArc(4, 4, 12, 12, 30 * 16, 280 * 16);
      QPainterPath head;
      head.moveTo(15, 3); head.lineTo(16, 9); head.lineTo(10, 8);
      p.fillPath(head, QColor(40, 70, 140));
      break;
    }
    case 1013:  // folder chooser
      p.setPen(QColor(150, 110, 20));
      p.setBrush(QColor(240, 200, 80));
      p.drawRect(2, 6, 16, 11);
      p.drawRect(2, 3, 7, 3);
      break;
    case 1029:  // archive chooser
      p.setPen(QColor(90, 60, 30));
      p.setBrush(QColor(200, 160, 110));
      p.drawRect(3, 3, 14, 14);
      p.drawLine(10, 3, 10, 17);
      break;
    default:
      // An unknown control number gets a default QIcon, whose isNull() is true; the pixmap painted
      // so far is thrown away.
      return {};
  }
  return QIcon(pixmap);
}

}  // namespace kovalt::gui
