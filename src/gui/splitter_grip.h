// The separator line 1086 of the form, used as a grip: dragging it grows or shrinks the
// folder list and moves everything below it, within limits set by the form.
#pragma once

#include <QFrame>

namespace kovalt::gui {

class SplitterGrip : public QFrame {
  Q_OBJECT

 public:
  explicit SplitterGrip(QWidget* parent);

  // The line's offset from its design position; kept within [kMinOffset, kMaxOffset].
  int Offset() const { return offset_; }
  void SetOffset(int offset);

  static constexpr int kMinOffset = -9;
  static constexpr int kMaxOffset = 79;

 signals:
  void OffsetChanged(int offset);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int offset_ = 0;
  int press_y_ = 0;
  int press_offset_ = 0;
  bool dragging_ = false;
};

}  // namespace kovalt::gui
