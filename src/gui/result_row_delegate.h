// Paints the result list's cells: row colours, the row's image, the clock before the base
// time, the folder letter's box before the comparison time, ellipses, right-aligned sizes.
#pragma once

#include <QStyledItemDelegate>

#include "gui/row_images.h"

namespace kovalt::gui {

class ResultTableModel;

class ResultRowDelegate : public QStyledItemDelegate {
 public:
  ResultRowDelegate(const ResultTableModel& model, const ImageStrips& images, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), images_(images) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  const ResultTableModel& model_;
  const ImageStrips& images_;
};

}  // namespace kovalt::gui
