/*
 * A 7-pixel sunken line that can be dragged up and down. A left press records the global y and the
 * current offset. Each move sets the offset to that recorded offset plus the distance moved,
 * clamped to the limits. OffsetChanged fires only when the clamped value actually changes.
 */
#include "gui/splitter_grip.h"

#include <QMouseEvent>
#include <algorithm>

namespace kovalt::gui {

SplitterGrip::SplitterGrip(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("1086"));
  setFrameShape(QFrame::HLine);
  setFrameShadow(QFrame::Sunken);
  setFixedHeight(7);
  setCursor(Qt::SizeVerCursor);
}

void SplitterGrip::SetOffset(int offset) {
  offset = std::clamp(offset, kMinOffset, kMaxOffset);
  if (offset == offset_) return;
  offset_ = offset;
  emit OffsetChanged(offset_);
}

void SplitterGrip::mousePressEvent(QMouseEvent* event) {
  dragging_ = event->button() == Qt::LeftButton;
  // Example: a press at y 300 with offset 10, then a move to y 350, gives 60; a move to y 400
  // gives 110, which is clamped to 79.
  press_y_ = event->globalPosition().toPoint().y();
  press_offset_ = offset_;
  // Grabbing the mouse keeps move events coming while the pointer is off the 7-pixel line.
  if (dragging_) grabMouse();
}

void SplitterGrip::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) SetOffset(press_offset_ + event->globalPosition().toPoint().y() - press_y_);
}

void SplitterGrip::mouseReleaseEvent(QMouseEvent*) {
  if (!dragging_) return;
  dragging_ = false;
  releaseMouse();
  if (parentWidget()) parentWidget()->update();
}

}  // namespace kovalt::gui
