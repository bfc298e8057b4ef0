/*
 * Presents a vector of CChkString, held by reference, as a one-column model. Addresses are read
 * straight from the vector, and check states only while check boxes are on. An edited address is
 * only announced through AddressEdited, while a check toggle is written at once and announced
 * through CheckToggled. Reload makes views read everything again after the vector changed
 * elsewhere.
 */
#include "gui/folder_list_model.h"

#include "gui/qt_text.h"
#include "gui/texts.h"

namespace kovalt::gui {

int FolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(folders_.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (index.row() < 0 || index.row() >= rowCount()) return {};
  const CChkString& entry = folders_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
      return Q(entry.address);
    case Qt::CheckStateRole:
      // With check boxes off no check state is given, so views draw no box.
      if (!check_boxes_) return {};
      return entry.check ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return Q(text::kFolderColumn);
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
  if (check_boxes_) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool FolderListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (index.row() < 0 || index.row() >= rowCount()) return false;
  if (role == Qt::EditRole) {
    emit AddressEdited(index.row(), value.toString());
    return true;
  }
  if (role == Qt::CheckStateRole && check_boxes_) {
    CChkString& entry = folders_[static_cast<std::size_t>(index.row())];
    // The value is ignored: any check-state write flips the check.
    entry.check = !entry.check;
    emit dataChanged(index, index);
    emit CheckToggled(index.row());
    return true;
  }
  return false;
}

void FolderListModel::SetCheckBoxes(bool on) {
  check_boxes_ = on;
  // A reset makes views ask again for flags and check states.
  Reload();
}

void FolderListModel::Reload() {
  beginResetModel();
  endResetModel();
}

}  // namespace kovalt::gui
