/*
 * CMultiSet is the batch dialog: it holds a Batch (its rows and a modified flag) and a file name,
 * shows the rows in a CMlListCtrl, and routes every button, menu item and row-menu item through
 * OnCommand. Edits are made by free functions on batch_, and the list is then redrawn through
 * AfterEdit or FillRow, which set filling_ so that the list's own itemChanged signals are ignored.
 * A BatchLauncher runs the rows with a GuiBatchFrontEnd. Its end callback is queued to the
 * dialog's event loop, where OnBatchEnded re-enables the controls and emits BatchFinished. Closing
 * only hides the dialog.
 */
#include "gui/multi_set.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/batch/batch_edits.h"
#include "core/batch/batch_reader.h"
#include "core/batch/batch_texts.h"
#include "core/batch/batch_writer.h"
#include "gui/app_context.h"
#include "gui/batch_launcher.h"
#include "gui/batch_pictures.h"
#include "gui/bmp_menu.h"
#include "gui/child_frame.h"
#include "gui/command_ids.h"
#include "gui/dialogs/ras_enum_dialog.h"
#include "gui/dialogs/set_wait_tm_dialog.h"
#include "gui/gui_batch_front_end.h"
#include "gui/kovalt_view.h"
#include "gui/main_frame.h"
#include "gui/ml_list_ctrl.h"
#include "gui/multi_set_texts.h"
#include "gui/phone_book_entries.h"
#include "gui/qt_text.h"

namespace kovalt::gui {
namespace {

// Base widths in pixels of the five columns, left to right, before ColumnScale is applied.
constexpr int kColumnWidths[5] = {190, 160, 96, 50, 260};

// The row context menu's kind items, in menu order.
struct KindItem {
  int id;
  std::uint16_t kind;
};
// Each entry pairs a menu command id with the batch kind it sets; OnRowMenuItem searches this same
// table, so one entry both shows the item and handles it.
constexpr KindItem kKindItems[] = {
    {kBatchIdRowCompare, kBatchCompare},         {kBatchIdRowSynchronise, kBatchSynchronise},
    {kBatchIdRowListCompare, kBatchListCompare}, {kBatchIdRowListSync, kBatchListSynchronise},
    {kBatchIdRowDeleteCheck, kBatchDeleteCheck}, {kBatchIdRowDelete, kBatchDelete},
};

// Column widths grow with the screen's text scale.
double ColumnScale(int text_scale_percent) {
  // At 96 dpi the percent is 100 and the widths stay as they are; 144 dpi gives 150 and a factor
  // of 1.5, and 192 dpi gives 200 and a factor of 2.4.
  if (text_scale_percent >= 191) return 2.4;
  if (text_scale_percent > 140) return 1.5;
  return 1.0;
}

QTableWidgetItem* Item(const QString& text, bool editable) {
  auto* item = new QTableWidgetItem(text);
  // The tip shows the full text, which the column may cut off with an ellipsis.
  item->setToolTip(text);
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // Only column 0 is made editable, and OnItemChanged ignores edits in the other columns.
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  return item;
}

}  // namespace

CMultiSet::CMultiSet(AppContext& app, CMainFrame& frame)
    : QDialog(&frame), app_(app), frame_(frame),
      launcher_(std::make_unique<BatchLauncher>(app.settings)) {
  setObjectName(QStringLiteral("163"));
  // "[*]" is Qt's placeholder that setWindowModified turns into the modified mark in the title.
  setWindowTitle(Q(text::kMultiSetTitle) + QStringLiteral("[*]"));
  setModal(false);
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 6);
  BuildMenu();
  // setMenuBar places the menu above every other row of the layout.
  layout->setMenuBar(menu_bar_);

  name_row_ = new QWidget(this);
  auto* name_layout = new QHBoxLayout(name_row_);
  name_layout->setContentsMargins(0, 0, 0, 0);
  name_layout->addWidget(new QLabel(Q(text::kBatchFileLabel), name_row_));
  file_label_ = new QLabel(name_row_);
  file_label_->setObjectName(QString::number(kBatchIdFileName));
  file_label_->setFrameShape(QFrame::StyledPanel);
  file_label_->setFrameShadow(QFrame::Sunken);
  file_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  name_layout->addWidget(file_label_, 1);
  layout->addWidget(name_row_);

  auto* middle = new QHBoxLayout;
  list_ = new CMlListCtrl(this);
  list_->setObjectName(QStringLiteral("CMlListCtrl"));
  list_->setHorizontalHeaderLabels({Q(text::kBatchColDescription), Q(text::kBatchColName),
                                    Q(text::kBatchColKind), Q(text::kBatchColConfirm),
                                    Q(text::kBatchColPath)});
  // logicalDpiX * 100 / 96 gives the text scale in percent, with 96 dpi counting as 100.
  const double scale = ColumnScale(static_cast<int>(logicalDpiX() * 100 / 96));
  for (int column = 0; column < 5; ++column) {
    list_->setColumnWidth(column, static_cast<int>(kColumnWidths[column] * scale));
  }
  middle->addWidget(list_, 1);
  button_panel_ = BuildButtons();
  middle->addWidget(button_panel_);
  layout->addLayout(middle, 1);

  status_stack_ = new QStackedWidget(this);
  status_line_ = new QLabel(status_stack_);
  status_line_->setObjectName(QString::number(kBatchIdStatusLine));
  status_line_->setFrameShape(QFrame::StyledPanel);
  status_line_->setFrameShadow(QFrame::Sunken);
  status_line_->setMinimumHeight(fontMetrics().height() + 8);
  status_log_ = new QListWidget(status_stack_);
  status_log_->setObjectName(QString::number(kBatchIdStatusLog));
  status_stack_->addWidget(status_line_);
  status_stack_->addWidget(status_log_);
  layout->addWidget(status_stack_);
  // Page 0 is the one-line status; ShowStatusPage also fixes the stack's height.
  ShowStatusPage(0);
  ApplyLayout();

  // itemChanged also fires when FillRow writes items; filling_ filters those out.
  connect(list_, &CMlListCtrl::itemChanged, this, &CMultiSet::OnItemChanged);
  connect(list_, &CMlListCtrl::RowMenuRequested, this, &CMultiSet::ShowRowMenu);
  connect(list_, &CMlListCtrl::DeletePressed, this, [this] { OnCommand(kBatchIdDelete); });
  // Sets the title mark and the file label from the empty batch, and the controls for the idle
  // state.
  UpdateModifiedMark();
  UpdateRunState();
}

CMultiSet::~CMultiSet() {
  // A step the runner waits for leaves the windows alone from here; then the runner is
  // stopped and joined, and the dialer's end hangs a connection up.
  if (front_end_) front_end_->Close();
  launcher_.reset();
}

QAction* CMultiSet::AddAction(QMenu* menu, int id, std::string_view label) {
  auto* action = new QAction(Q(label), this);
  action->setObjectName(QString::number(id));
  action->setData(id);
  connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  menu->addAction(action);
  // actions_ maps each id to its action so that UpdateRunState and Action() can enable, disable or
  // check it by id.
  actions_.insert(id, action);
  return action;
}

void CMultiSet::BuildMenu() {
  menu_bar_ = new QMenuBar(this);
  menu_bar_->setObjectName(QStringLiteral("177"));
  QMenu* file = menu_bar_->addMenu(Q(text::kBatchMenuFile));
  AddAction(file, kBatchIdOpen, text::kBatchOpen);
  AddAction(file, kBatchIdSave, text::kBatchMenuSave);
  AddAction(file, kBatchIdSaveAs, text::kBatchMenuSaveAs);
  QMenu* edit = menu_bar_->addMenu(Q(text::kBatchMenuEdit));
  AddAction(edit, kBatchIdInsertMenu, text::kBatchMenuInsert);
  AddAction(edit, kBatchIdImport, text::kBatchImport);
  AddAction(edit, kBatchIdOpenSelected, text::kBatchOpenSelected);
  edit->addSeparator();
  AddAction(edit, kBatchIdDelete, text::kBatchMenuDelete);
  QMenu* events = menu_bar_->addMenu(Q(text::kBatchMenuEvents));
  AddAction(events, kBatchIdConnect, text::kBatchMenuConnect);
  AddAction(events, kBatchIdDisconnect, text::kBatchMenuDisconnect);
  AddAction(events, kBatchIdFtpClose, text::kBatchMenuFtpClose);
  AddAction(events, kBatchIdCsvOut, text::kBatchMenuCsv);
  AddAction(events, kBatchIdShutdown, text::kBatchMenuShutdown);
  AddAction(events, kBatchIdWait, text::kBatchMenuWait);
  QMenu* run = menu_bar_->addMenu(Q(text::kBatchMenuRun));
  // The menu's run has its own id, apart from the button's kBatchIdRun; OnCommand starts or stops
  // on both.
  AddAction(run, kBatchIdRunMenu, text::kBatchRun);
  AddAction(run, kBatchIdPause, text::kBatchMenuPause);
  run->addSeparator();
  // Checkable so that ApplyLayout can show the compact state as a tick.
  AddAction(run, kBatchIdCompact, text::kBatchMenuCompact)->setCheckable(true);
}

QPushButton* CMultiSet::AddButton(int id, const QString& label) {
  auto* button = new QPushButton(label, this);
  button->setObjectName(QString::number(id));
  // Enter in the list or an in-place edit never starts a batch.
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  // UpdateRunState walks buttons_ to disable most buttons while a batch runs.
  buttons_.insert(id, button);
  return button;
}

QWidget* CMultiSet::BuildButtons() {
  auto* panel = new QWidget(this);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(AddButton(kBatchIdOpen, Q(text::kBatchOpen)));
  column->addWidget(AddButton(kBatchIdSave, Q(text::kBatchSave)));
  column->addWidget(AddButton(kBatchIdSaveAs, Q(text::kBatchSaveAs)));
  column->addSpacing(8);
  column->addWidget(AddButton(kBatchIdInsert, Q(text::kBatchInsert)));
  column->addWidget(AddButton(kBatchIdImport, Q(text::kBatchImport)));
  column->addWidget(AddButton(kBatchIdOpenSelected, Q(text::kBatchOpenSelected)));
  auto* pictures = new QHBoxLayout;
  const struct {
    int id;
    std::string_view tip;
  } picture_buttons[] = {{kBatchIdDelete, text::kBatchTipDelete},
                         {kBatchIdUp, text::kBatchTipUp},
                         {kBatchIdDown, text::kBatchTipDown}};
  // These buttons carry only a picture and a tip, with an empty label.
  for (const auto& each : picture_buttons) {
    QPushButton* button = AddButton(each.id, QString());
    button->setIcon(BatchButtonPicture(each.id));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(Q(each.tip));
    pictures->addWidget(button);
  }
  column->addLayout(pictures);
  column->addStretch(1);
  // The run button is bold; UpdateRunState swaps its text between run and stop.
  QPushButton* run = AddButton(kBatchIdRun, Q(text::kBatchRun));
  QFont bold = run->font();
  bold.setBold(true);
  run->setFont(bold);
  column->addWidget(run);
  column->addWidget(AddButton(kBatchIdStatusToggle, Q(text::kBatchStatusLog)));
  column->addWidget(AddButton(kBatchIdClose, Q(text::kBatchClose)));
  return panel;
}

void CMultiSet::ApplyLayout() {
  // The compact layout keeps the menu, the list and the status line.
  name_row_->setVisible(!compact_);
  button_panel_->setVisible(!compact_);
  if (QAction* action = Action(kBatchIdCompact)) action->setChecked(compact_);
  // activate lays the widgets out again at once, with the rows just hidden or shown, before the
  // resize.
  layout()->activate();
  if (compact_) {
    // Each switch sets a fixed size, 560×260 compact and 980×420 full, so a size set by hand is
    // lost.
    resize(560, 260);
  } else {
    resize(980, 420);
  }
}

void CMultiSet::ShowStatusPage(int page) {
  // The status line is one line high; the log shows several.
  status_stack_->setCurrentIndex(page);
  const int line = fontMetrics().height();
  // With a 16-pixel font, for example, the line gets 26 pixels and the log 104.
  status_stack_->setFixedHeight(page == 0 ? line + 10 : line * 6 + 8);
}

void CMultiSet::OnCommand(int id) {
  // While a batch runs its rows stay as they are; only running, the status and closing act.
  if (BatchRunning() && id != kBatchIdRun && id != kBatchIdRunMenu && id != kBatchIdClose &&
      id != kBatchIdStatusToggle && id != kBatchIdCompact) {
    return;
  }
  switch (id) {
    case kBatchIdOpen: OpenBatchFile(); return;
    case kBatchIdSave: Save(); return;
    case kBatchIdSaveAs: SaveAs(); return;
    case kBatchIdInsert:
    case kBatchIdInsertMenu: InsertSettings(); return;
    case kBatchIdImport: ImportOpenSettings(); return;
    case kBatchIdOpenSelected: OpenSelectedSettings(); return;
    case kBatchIdDelete: DeleteSelected(); return;
    case kBatchIdUp: MoveSelected(true); return;
    case kBatchIdDown: MoveSelected(false); return;
    case kBatchIdConnect: AddConnectRow(); return;
    // These helpers append a row and return its index, which AppendedRow selects.
    case kBatchIdDisconnect: AppendedRow(kovalt::AddDisconnectRow(batch_)); return;
    case kBatchIdFtpClose: AppendedRow(kovalt::AddFtpCloseRow(batch_)); return;
    case kBatchIdCsvOut: AddCsvRow(); return;
    case kBatchIdShutdown: AppendedRow(kovalt::AddShutdownRow(batch_)); return;
    case kBatchIdWait: AppendedRow(kovalt::AddWaitRow(batch_)); return;
    case kBatchIdPause: SetPause(); return;
    case kBatchIdRun:
    case kBatchIdRunMenu:
      if (BatchRunning()) {
        StopBatch();
      } else {
        StartBatch();
      }
      return;
    case kBatchIdStatusToggle:
      ShowStatusPage(status_stack_->currentIndex() == 0 ? 1 : 0);
      return;
    case kBatchIdCompact:
      compact_ = !compact_;
      ApplyLayout();
      return;
    // Close only hides the dialog, as reject and closeEvent do.
    case kBatchIdClose: hide(); return;
    default:
      // Ids not handled above are tried as row-menu items; an id that matches none of them changes
      // nothing.
      OnRowMenuItem(id);
      return;
  }
}

// Escape calls reject; hiding instead of ending the dialog keeps it for the next showing.
void CMultiSet::reject() { hide(); }

void CMultiSet::closeEvent(QCloseEvent* event) {
  // Closing only hides: the rows and the state stay for the next showing.
  event->accept();
  hide();
}

// --- the list

void CMultiSet::FillList() {
  filling_ = true;
  // filling_ covers setRowCount; FillRow sets it again for each row.
  list_->setRowCount(static_cast<int>(batch_.rows.size()));
  filling_ = false;
  // Every row's items are replaced, so after any edit the list mirrors batch_.
  for (std::size_t row = 0; row < batch_.rows.size(); ++row) FillRow(row);
}

void CMultiSet::FillRow(std::size_t index) {
  // An index past the rows is ignored.
  if (index >= batch_.rows.size()) return;
  const BatchRow& row = batch_.rows[index];
  const int r = static_cast<int>(index);
  filling_ = true;
  list_->setItem(r, 0, Item(Q(row.description), true));
  list_->setItem(r, 1, Item(Q(row.name), false));
  // Columns: 0 description (the only editable one), 1 name, 2 kind, 3 confirm, 4 path.
  list_->setItem(r, 2, Item(Q(BatchKindText(row.kind)), false));
  list_->setItem(r, 3, Item(Q(BatchConfirmText(row.confirm)), false));
  list_->setItem(r, 4, Item(Q(row.path), false));
  filling_ = false;
}

// select holds row numbers as they are after the edit; an empty vector leaves nothing selected.
void CMultiSet::AfterEdit(const std::vector<std::size_t>& select) {
  FillList();
  list_->SelectRows(select);
  UpdateModifiedMark();
}

void CMultiSet::AppendedRow(std::size_t row) {
  // The new row is selected and focused.
  AfterEdit({row});
  list_->setFocus(Qt::OtherFocusReason);
}

void CMultiSet::UpdateModifiedMark() {
  // batch_.modified drives the "[*]" mark; file_label_ shows the absolute path of the current
  // file, or nothing before any load or save.
  setWindowModified(batch_.modified);
  file_label_->setText(file_name_);
}

void CMultiSet::OnItemChanged(QTableWidgetItem* item) {
  // Only user edits of column 0 get through; writes made while filling are ignored.
  if (filling_ || !item || item->column() != 0) return;
  const auto row = static_cast<std::size_t>(item->row());
  if (!EditItemText(batch_, row, U8(item->text()))) return;
  // The row is redrawn from batch_, so the cell shows the text as stored.
  FillRow(row);
  UpdateModifiedMark();
}

void CMultiSet::SelectRow(std::size_t index) { list_->SelectRows({index}); }

void CMultiSet::DeleteSelected() {
  const std::vector<std::size_t> selected = list_->SelectedRows();
  if (selected.empty()) return;
  // DeleteRows gets the selection sorted, from SelectedRows.
  DeleteRows(batch_, selected);
  // Nothing is selected after a delete.
  AfterEdit({});
}

void CMultiSet::MoveSelected(bool up) {
  const std::vector<std::size_t> selected = list_->SelectedRows();
  if (selected.empty()) return;
  // The move functions return where the moved rows now are, so the same rows stay selected.
  AfterEdit(up ? MoveRowsUp(batch_, selected) : MoveRowsDown(batch_, selected));
}

// --- the row context menu

CBmpMenu* CMultiSet::BuildRowMenu() {
  const auto first = list_->FirstSelected();
  // No menu is built without a selection, for a row number past the rows, or for a row
  // OffersRowMenu rejects; the menu always reflects the topmost selected row.
  if (!first || *first >= batch_.rows.size() || !OffersRowMenu(batch_.rows[*first])) {
    return nullptr;
  }
  const BatchRow& row = batch_.rows[*first];
  auto* menu = new CBmpMenu(this);
  menu->setObjectName(QStringLiteral("rowMenu"));
  for (const KindItem& item : kKindItems) {
    // An item is shown checked when IsKindItemChecked matches it to the row.
    menu->AddItem(item.id, Q(BatchKindText(item.kind)), BatchKindPicture(item.kind),
                  IsKindItemChecked(row, item.kind));
  }
  menu->addSeparator();
  menu->AddItem(kBatchIdRowNoConfirm, Q(text::kRowMenuNoConfirm), BatchConfirmPicture(0),
                IsConfirmItemChecked(row, 0));
  menu->AddItem(kBatchIdRowConfirm, Q(text::kRowMenuConfirm), BatchConfirmPicture(1),
                IsConfirmItemChecked(row, 1));
  connect(menu, &QMenu::triggered, this,
          [this](QAction* action) { OnRowMenuItem(action->data().toInt()); });
  return menu;
}

void CMultiSet::ShowRowMenu(const QPoint& global_position) {
  // No row menu while a batch runs; OnCommand blocks these ids as well.
  if (BatchRunning()) return;
  CBmpMenu* menu = BuildRowMenu();
  if (!menu) return;
  // The menu deletes itself once hidden, whether an item was chosen or not.
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  menu->popup(global_position);
}

void CMultiSet::OnRowMenuItem(int id) {
  // As with the menu, a change goes only to the topmost selected row, even when several are
  // selected.
  const auto first = list_->FirstSelected();
  if (!first) return;
  bool changed = false;
  if (id == kBatchIdRowNoConfirm || id == kBatchIdRowConfirm) {
    // The confirm item sets 1, the no-confirm item 0.
    changed = SetRowConfirm(batch_, *first, id == kBatchIdRowConfirm ? 1 : 0);
  } else {
    for (const KindItem& item : kKindItems) {
      if (item.id == id) changed = SetRowKind(batch_, *first, item.kind);
    }
  }
  // A row that did not change is neither redrawn nor marked.
  if (!changed) return;
  FillRow(*first);
  UpdateModifiedMark();
}

// --- rows added by commands

QString CMultiSet::ChoosePath(int command) {
  // chooser_, when set, answers in place of every file dialog here.
  if (chooser_) return chooser_(command);
  const QString batch_filter = Q(text::kBatchFilter) + QStringLiteral(" (*.kvs)");
  QString path;
  QString suffix;
  switch (command) {
    case kBatchIdOpen:
      // Open starts in the current file's folder.
      path = QFileDialog::getOpenFileName(this, QString(), QFileInfo(file_name_).path(),
                                          batch_filter);
      break;
    case kBatchIdSaveAs:
      path = QFileDialog::getSaveFileName(this, QString(), file_name_, batch_filter);
      suffix = QStringLiteral(".kvs");
      break;
    default:
      // Every other command, such as Insert, picks a .kvt settings file.
      path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                          Q(text::kKvtFilter) + QStringLiteral(" (*.kvt)"));
      break;
  }
  // The default extension of a name typed without one.
  if (!path.isEmpty() && !suffix.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suffix;
  return path;
}

void CMultiSet::InsertSettings() {
  const QString path = ChoosePath(kBatchIdInsert);
  if (path.isEmpty()) return;
  // The row stores an absolute path, so it does not depend on the working folder.
  AppendedRow(AddSettingsRow(batch_, U8(QFileInfo(path).absoluteFilePath())));
}

void CMultiSet::ImportOpenSettings() {
  // Every settings window once, from the active one on in the order the windows follow.
  QList<QMdiSubWindow*> windows = frame_.Mdi()->subWindowList();
  // indexOf gives -1 when no window is active and 0 for the first; both keep the list's order.
  // With windows A, B, C and B active, the order becomes B, C, A.
  const qsizetype active = windows.indexOf(frame_.Mdi()->activeSubWindow());
  if (active > 0) {
    windows = windows.mid(active) + windows.mid(0, active);
  }
  std::optional<std::size_t> last;
  for (QMdiSubWindow* window : windows) {
    auto* child = qobject_cast<CChildFrame*>(window);
    // Sub-windows that are not settings windows are skipped.
    if (!child) continue;
    // last keeps the final call's result, and only that row is selected.
    last = AddOpenSettingsRow(batch_, U8(child->View()->Title()), U8(child->View()->Path()));
  }
  if (last) AppendedRow(*last);
}

void CMultiSet::OpenSelectedSettings() {
  for (const std::size_t row : list_->SelectedRows()) {
    // Rows without a path are skipped; OpenDocument only brings a document that is already open to
    // the front.
    if (row < batch_.rows.size() && !batch_.rows[row].path.empty()) {
      frame_.OpenDocument(Q(batch_.rows[row].path));
    }
  }
}

void CMultiSet::AddConnectRow() {
  CRasEnumDlg dialog(PhoneBookEntries(), *app_.questioner, this);
  // A cancelled dialog or one with no entry chosen adds nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty()) return;
  AppendedRow(kovalt::AddConnectRow(batch_, U8(dialog.Chosen())));
}

void CMultiSet::AddCsvRow() {
  // The topmost selected row, if any, is passed on; nothing is added when no row comes back.
  if (const auto row = kovalt::AddCsvRow(batch_, list_->FirstSelected())) AppendedRow(*row);
}

void CMultiSet::SetPause() {
  // The dialog starts at the current pause; a new value takes effect at the next StartBatch.
  CSetWaitTmDlg dialog(pause_ms_, this);
  if (dialog.exec() == QDialog::Accepted) pause_ms_ = dialog.Milliseconds();
}

// --- files

void CMultiSet::OpenBatchFile() {
  if (batch_.modified) {
    const Answer answer = app_.Ask(Q(text::kBatchAskSaveEdited), Q(text::kMultiSetTitle),
                                   QuestionButtons::kYesNo, QuestionIcon::kQuestion);
    // Yes leads to Save As even when a file name is already known; No drops the edits.
    if (answer == Answer::kYes || answer == Answer::kOk) SaveAs();
  }
  const QString path = ChoosePath(kBatchIdOpen);
  if (path.isEmpty()) return;
  // A cancelled file dialog keeps the current batch.
  LoadFile(path);
}

void CMultiSet::LoadFile(const QString& path) {
  // The batch is cleared first, so after a failed load the list shows only what LoadBatchFile left
  // in batch_, under the new name.
  batch_ = Batch{};
  file_name_ = QFileInfo(path).absoluteFilePath();
  // A returned error is shown, and the list is filled either way.
  if (const auto error = LoadBatchFile(std::filesystem::path(U8(file_name_)), batch_)) {
    app_.Ask(Q(*error), Q(text::kMultiSetTitle), QuestionButtons::kOk,
             QuestionIcon::kExclamation);
  }
  FillList();
  UpdateModifiedMark();
}

bool CMultiSet::WriteFile(const QString& path) {
  // A name this short is no file to write to.
  if (path.size() < 3) return false;
  std::error_code ec;
  return SaveBatchFile(std::filesystem::path(U8(path)), batch_, ec);
}

bool CMultiSet::Save() {
  // Fewer than 2 characters means no file yet, since the name is empty before the first load or
  // save, so a name is asked for.
  if (file_name_.size() < 2) return SaveAs();
  if (!WriteFile(file_name_)) {
    app_.Ask(Q(text::kBatchSaveFailed), Q(text::kBatchSaveCaption), QuestionButtons::kOk,
             QuestionIcon::kExclamation);
    return false;
  }
  // The mark is redrawn from batch_.modified as the write left it.
  UpdateModifiedMark();
  return true;
}

bool CMultiSet::SaveAs() {
  const QString path = ChoosePath(kBatchIdSaveAs);
  if (path.isEmpty()) return false;
  if (!WriteFile(path)) {
    app_.Ask(Q(text::kBatchSaveFailed), Q(text::kBatchSaveCaption), QuestionButtons::kOk,
             QuestionIcon::kExclamation);
    return false;
  }
  // The file name changes only after a write that worked.
  file_name_ = QFileInfo(path).absoluteFilePath();
  UpdateModifiedMark();
  return true;
}

// --- the batch

bool CMultiSet::StartBatch() {
  // Refuses while running or with no rows; otherwise returns whether the launcher started.
  if (BatchRunning() || batch_.rows.empty()) return false;
  // Event lines go through the settings window that is active as the batch starts.
  std::optional<std::filesystem::path> log_folder;
  // Without an active settings window, no log folder is given.
  if (frame_.ActiveView()) log_folder = app_.Data().LogFolder();
  // A front end left from the previous run is closed before a new one replaces it.
  if (front_end_) front_end_->Close();
  front_end_ = std::make_unique<GuiBatchFrontEnd>(*this, frame_, app_, log_folder);
  const bool started = launcher_->Start(
      batch_.rows, *front_end_, std::chrono::milliseconds(pause_ms_), [this] {
        // The end callback only queues OnBatchEnded, so the widgets are touched from the dialog's
        // event loop.
        QMetaObject::invokeMethod(this, [this] { OnBatchEnded(); }, Qt::QueuedConnection);
      });
  // Runs even when Start failed, so the controls always show the real state.
  UpdateRunState();
  return started;
}

// Only asks to stop; the controls change when OnBatchEnded arrives.
void CMultiSet::StopBatch() { launcher_->RequestStop(); }

// False while launcher_ is null, as it is after the destructor resets it.
bool CMultiSet::BatchRunning() const { return launcher_ && launcher_->Running(); }

std::optional<BatchEnd> CMultiSet::LastEnd() const { return launcher_->LastEnd(); }

void CMultiSet::OnBatchEnded() {
  UpdateRunState();
  emit BatchFinished();
}

void CMultiSet::UpdateRunState() {
  const bool running = BatchRunning();
  for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
    const int id = it.key();
    // While running, only run (shown as stop), close and the status toggle stay enabled among the
    // buttons, and only run and compact among the menu items.
    it.value()->setEnabled(!running || id == kBatchIdRun || id == kBatchIdClose ||
                           id == kBatchIdStatusToggle);
  }
  for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
    const int id = it.key();
    it.value()->setEnabled(!running || id == kBatchIdRunMenu || id == kBatchIdCompact);
  }
  if (QPushButton* run = Button(kBatchIdRun)) {
    run->setText(Q(running ? text::kBatchStop : text::kBatchRun));
  }
  // No in-place edits while running, since the rows are with the launcher.
  QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
  if (!running) {
    triggers = QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked |
               QAbstractItemView::DoubleClicked;
  }
  list_->setEditTriggers(triggers);
}

void CMultiSet::ShowStatusText(const QString& text, bool logged) {
  status_line_->setText(text);
  // Unlogged text only replaces the line; logged text is also appended to the log, which scrolls
  // to show it.
  if (!logged) return;
  status_log_->addItem(text);
  status_log_->scrollToBottom();
}

void CMultiSet::ClearStatus() {
  // Both the line and the log are emptied.
  status_line_->clear();
  status_log_->clear();
}

}  // namespace kovalt::gui
