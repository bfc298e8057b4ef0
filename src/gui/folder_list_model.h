// The folder list's model: one item per folder entry of the sync set, with the entry's check
// as a check box while check boxes are shown.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "core/syncset/chk_string.h"

namespace kovalt::gui {

class FolderListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  FolderListModel(std::vector<CChkString>& folders, QObject* parent)
      : QAbstractTableModel(parent), folders_(folders) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // An edited address is not stored here: AddressEdited lets the form classify it first.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  bool CheckBoxes() const { return check_boxes_; }
  void SetCheckBoxes(bool on);
  // Announces that the folder list changed as a whole.
  void Reload();

 signals:
  void AddressEdited(int item, const QString& text);
  void CheckToggled(int item);

 private:
  std::vector<CChkString>& folders_;
  bool check_boxes_ = false;
};

}  // namespace kovalt::gui
