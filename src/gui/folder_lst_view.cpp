/*
 * Shows FolderListModel as a one-column table with single selection, edited in place.
 * FolderItemDelegate paints each entry and turns a click on its mark into a check toggle through
 * the model. The column width is held by column_width_: drags feed it and resizes read a new width
 * from it. applying_ keeps the view's own resizes out of the drags, and the first sizing waits
 * until the window has settled. Deleting and the context menu reach the form as signals carrying a
 * command id and the item.
 */
#include "gui/folder_lst_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include "core/syncset/chk_string.h"
#include "core/target/target_address.h"
#include "gui/command_ids.h"
#include "gui/dialogs/folder_menu_actions.h"
#include "gui/folder_list_model.h"
#include "gui/qt_text.h"
#include "gui/row_colours.h"
#include "gui/texts.h"

namespace kovalt::gui {
namespace {

// Width kept for the mark left of the text, which starts 4 pixels further right.
constexpr int kMarkWidth = 20;

QRect MarkRect(const QRect& item) {
  // A 16-pixel square 2 pixels in from the left and centred in height: an item 24 pixels high at
  // top 100 gives a mark at top 104.
  return QRect(item.left() + 2, item.top() + (item.height() - 16) / 2, 16, 16);
}

class FolderItemDelegate : public QStyledItemDelegate {
 public:
  FolderItemDelegate(const ImageStrips& images, QObject* parent)
      : QStyledItemDelegate(parent), images_(images) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    // Row 0 is the base folder with its own background; a selected row takes the highlight
    // instead.
    const QColor background = index.row() == 0 ? BaseFolderBackground()
                                                : option.palette.base().color();
    painter->fillRect(option.rect,
                      selected ? option.palette.highlight().color() : background);
    const QRect mark = MarkRect(option.rect);
    const QVariant check = index.data(Qt::CheckStateRole);
    // A valid check state, given only while check boxes are on, takes the mark's place before the
    // base image or the letter box.
    if (check.isValid()) {
      QStyleOptionButton box;
      box.rect = mark;
      box.state = QStyle::State_Enabled |
                  (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
      QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
    } else if (index.row() == 0) {
      painter->drawPixmap(mark.topLeft(), images_.BaseFolder());
    } else {
      // The comparison folder's letter in a white box, in the bold font.
      painter->fillRect(mark, Qt::white);
      painter->setPen(QColor(90, 90, 90));
      painter->drawRect(mark.adjusted(0, 0, -1, -1));
      QFont bold = option.font;
      bold.setBold(true);
      painter->setFont(bold);
      painter->setPen(Qt::black);
      // The box shows the character FolderLetter returns for the row.
      painter->drawText(mark, Qt::AlignCenter, QString(QChar(FolderLetter(index.row()))));
      painter->setFont(option.font);
    }
    // The base folder's light background keeps dark text under a dark look too.
    painter->setPen(selected          ? option.palette.highlightedText().color()
                    : index.row() == 0 ? QColor(Qt::black)
                                       : option.palette.text().color());
    // The address starts right of the mark and is cut with an ellipsis at the right edge.
    const QRect text_rect = option.rect.adjusted(kMarkWidth + 4, 0, -2, 0);
    const QString address = index.data(Qt::DisplayRole).toString();
    painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(address, Qt::ElideRight, text_rect.width()));
    painter->restore();
  }

  // A click on the check image toggles the entry's check.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    // Only a release inside the mark counts; an empty value suffices because the model flips the
    // check whatever it receives. Returning false leaves every other event to the view.
    if (event->type() == QEvent::MouseButtonRelease && index.data(Qt::CheckStateRole).isValid()) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (MarkRect(option.rect).contains(mouse->position().toPoint())) {
        return model->setData(index, QVariant(), Qt::CheckStateRole);
      }
    }
    return false;
  }

 private:
  const ImageStrips& images_;
};

}  // namespace

CFolderLstView::CFolderLstView(FolderListModel& model, const ImageStrips& images,
                               QWidget* parent)
    : QTableView(parent), model_(model) {
  setObjectName(QStringLiteral("1007"));
  setModel(&model);
  setItemDelegate(new FolderItemDelegate(images, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Editing starts by the edit key or a click on an already selected entry; the model only
  // announces the edited text.
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setShowGrid(true);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(std::max(20, fontMetrics().height() + 4));
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setHighlightSections(false);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int size) {
    // Every header resize made while applying_ is clear goes to column_width_ as a drag.
    if (!applying_) column_width_.Dragged(size);
  });
}

int CFolderLstView::SelectedItem() const {
  const auto items = SelectedItems();
  // -1 when nothing is selected.
  return items.empty() ? -1 : items.front();
}

std::vector<int> CFolderLstView::SelectedItems() const {
  std::vector<int> items;
  if (!selectionModel()) return items;
  for (const QModelIndex& index : selectionModel()->selectedRows()) items.push_back(index.row());
  std::sort(items.begin(), items.end());
  return items;
}

void CFolderLstView::keyPressEvent(QKeyEvent* event) {
  // Delete and Backspace become DeletePressed and are not passed on, except while an address is
  // being edited, when they reach the editor.
  if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
      state() != QAbstractItemView::EditingState) {
    emit DeletePressed();
    return;
  }
  QTableView::keyPressEvent(event);
}

void CFolderLstView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (!sized_once_) return;  // the first sizing waits for the window to settle
  // Resize may give no width, and then the column is left as it is.
  if (const auto width = column_width_.Resize(viewport()->width())) {
    applying_ = true;
    horizontalHeader()->resizeSection(0, *width);
    applying_ = false;
  }
}

void CFolderLstView::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  if (sized_once_) return;
  // Waits one pass of the event loop so the viewport has its final width; sized_once_ is set
  // there, so later sizing happens in resizeEvent.
  QTimer::singleShot(0, this, [this] {
    if (sized_once_ || viewport()->width() <= 0) return;
    sized_once_ = true;
    if (const auto width = column_width_.Resize(viewport()->width())) {
      applying_ = true;
      horizontalHeader()->resizeSection(0, *width);
      applying_ = false;
    }
  });
}

void CFolderLstView::contextMenuEvent(QContextMenuEvent* event) {
  const int item = SelectedItem();
  // Without a selected entry no menu opens.
  if (item < 0) return;
  const QString address = model_.data(model_.index(item, 0), Qt::DisplayRole).toString();
  QMenu menu(QStringLiteral("フォルダーリスト"), this);
  auto add = [&](QMenu* target, int id, std::string_view label) {
    QAction* action = target->addAction(Q(label));
    action->setObjectName(QString::number(id));
    // The item is captured when the menu is built, so the command refers to the entry selected
    // then.
    connect(action, &QAction::triggered, this, [this, id, item] { emit FolderCommand(id, item); });
  };
  const AddressForm form = ParseAddress(U8(address)).form;
  // Only addresses that ParseAddress reads as a share or LAN profile get the disconnect entry.
  if (form == AddressForm::kShare || form == AddressForm::kLanProfile) {
    add(&menu, kIdDisconnect, text::kFolderMenuDisconnect);
    menu.addSeparator();
  }
  add(&menu, kIdFolderRemove, text::kFolderMenuRemove);
  add(&menu, kIdFolderExplorer, text::kFolderMenuExplorer);
  add(&menu, kIdFolderFtpTool, text::kFolderMenuFtpTool);
  QMenu* drive = menu.addMenu(Q(text::kFolderMenuDrive));
  add(drive, kIdDriveUp, text::kFolderMenuUp);
  add(drive, kIdDriveDown, text::kFolderMenuDown);
  // EnableDriveLetterActions gets the menu and the address to set the drive entries' state.
  EnableDriveLetterActions(menu, U8(address));
  QPoint at = event->globalPos();
  if (event->reason() == QContextMenuEvent::Keyboard) {
    // The menu key opens the menu under the selected entry.
    const QRect rect = visualRect(model_.index(item, 0));
    at = viewport()->mapToGlobal(QPoint(rect.left() + 24, rect.bottom()));
  }
  menu.exec(at);
}

}  // namespace kovalt::gui
