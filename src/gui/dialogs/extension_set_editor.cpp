/*
 * Edits the extension sets kept in a file. The table shows one editable name per set, and the edit
 * below shows the entry text of the set in row shown_. Work happens on a copy read from the file,
 * and the edit text is written back into it whenever the row changes or a button acts. Only a
 * successful write on accept replaces the app's sets and emits Recorded.
 */
#include "gui/dialogs/extension_set_editor.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "gui/dialogs/controls.h"
#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {
namespace {

constexpr std::string_view kWriteFailed = "extsets_unicd.txtに記録できませんでした。";

// For example {"jpg","gif"} gives "jpg,gif", and an empty list gives an empty string.
std::string JoinWithCommas(const std::vector<std::string>& entries) {
  std::string joined;
  for (const std::string& entry : entries) {
    if (!joined.empty()) joined += ',';
    joined += entry;
  }
  return joined;
}

}  // namespace

// Mode 2 selects the except list and any other mode the only list; folder names break out of the
// switch to the last return.
const std::vector<std::string>& CurrentFilterList(const SyncSet& set, FilterKind kind) {
  const CKovaltDoc& doc = set.doc;
  switch (kind) {
    case FilterKind::kExtension:
      return set.form.extension_mode == 2 ? doc.ext_except : doc.ext_only;
    case FilterKind::kFileName:
      return set.form.file_name_mode == 2 ? doc.name_except : doc.name_only;
    case FilterKind::kFolderName:
      break;
  }
  return set.form.folder_name_mode == 2 ? doc.folder_name_except : doc.folder_name_only;
}

ExtensionSetEditor::ExtensionSetEditor(std::vector<ExtensionSet>& app_sets,
                                       std::filesystem::path file, const SyncSet* current,
                                       FilterKind shown_kind, Questioner& questioner,
                                       QWidget* parent)
    : QDialog(parent),
      app_sets_(app_sets),
      file_(std::move(file)),
      current_(current),
      shown_kind_(shown_kind),
      questioner_(questioner),
      sets_(ReadExtensionSetFile(file_)) {
  setObjectName(QStringLiteral("182"));
  setWindowTitle(QStringLiteral("拡張子セットの編集"));
  auto* layout = new QVBoxLayout(this);

  list_ = new QTableWidget(0, 1, this);
  list_->setObjectName(QStringLiteral("1083"));
  list_->setHorizontalHeaderLabels({QStringLiteral("コンボボックス表示名称")});
  list_->setColumnWidth(0, 190);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->verticalHeader()->hide();
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setShowGrid(true);
  list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
  for (std::size_t i = 0; i < sets_.size(); ++i) {
    list_->insertRow(static_cast<int>(i));
    list_->setItem(static_cast<int>(i), 0, new QTableWidgetItem(QtText(sets_[i].name)));
  }

  auto* body = new QHBoxLayout;
  body->addWidget(list_, 1);
  auto* buttons = new QVBoxLayout;
  QPushButton* add = NewButton(this, 1072, "追加");
  QPushButton* add_current = NewButton(this, 1078, "現設定追加");
  QPushButton* remove = NewButton(this, 1074, "削除");
  add_current->setEnabled(current_ != nullptr);
  for (QPushButton* button : {add, add_current, remove}) buttons->addWidget(button);
  buttons->addStretch(1);
  body->addLayout(buttons);
  layout->addLayout(body, 1);

  layout->addWidget(NewNote(this, "拡張子セット（カンマ , で区切ってください。ex. jpg,gif,etc）"));
  entry_ = NewEdit(this, 1019, 128);
  layout->addWidget(entry_);
  layout->addWidget(NewNote(this,
                            "追加はまず追加ボタンを押して名称を入力し、その後拡張子を入力。"
                            "修正はリスト選択してから拡張子を編集します。"));

  auto* box = new QDialogButtonBox(this);
  QPushButton* record = box->addButton(QStringLiteral("記録"), QDialogButtonBox::AcceptRole);
  record->setObjectName(QStringLiteral("1"));
  QPushButton* cancel = box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  layout->addWidget(box);
  resize(460, 420);

  connect(add, &QPushButton::clicked, this, &ExtensionSetEditor::AddSet);
  connect(add_current, &QPushButton::clicked, this, &ExtensionSetEditor::AddCurrentSettings);
  connect(remove, &QPushButton::clicked, this, &ExtensionSetEditor::RemoveSelected);
  connect(box, &QDialogButtonBox::accepted, this, &ExtensionSetEditor::accept);
  connect(box, &QDialogButtonBox::rejected, this, &ExtensionSetEditor::reject);
  // The new row comes first; the column and the previous cell are ignored.
  connect(list_, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { OnCurrentRowChanged(row); });
  connect(list_, &QTableWidget::itemChanged, this, &ExtensionSetEditor::OnItemChanged);
}

void ExtensionSetEditor::TakeEditText() {
  // shown_ is -1 when no row is shown, and the edit text is then dropped.
  if (shown_ >= 0 && shown_ < static_cast<int>(sets_.size())) {
    sets_[static_cast<std::size_t>(shown_)].entry_text = Utf8(entry_->text());
  }
}

void ExtensionSetEditor::OnCurrentRowChanged(int row) {
  TakeEditText();
  // A row outside sets_, such as -1 after the last row is removed, clears the edit.
  shown_ = row >= 0 && row < static_cast<int>(sets_.size()) ? row : -1;
  entry_->setText(shown_ >= 0 ? QtText(sets_[static_cast<std::size_t>(shown_)].entry_text)
                              : QString());
}

void ExtensionSetEditor::OnItemChanged(QTableWidgetItem* item) {
  const int row = item->row();
  if (row < 0 || row >= static_cast<int>(sets_.size())) return;
  sets_[static_cast<std::size_t>(row)].name = Utf8(item->text());
  // The name is in: the entry text comes next.
  entry_->setFocus();
}

void ExtensionSetEditor::InsertSet(int position, const std::string& entry_text) {
  // sets_ and the table both get the new set at position, keeping their indices in step.
  sets_.insert(sets_.begin() + position, ExtensionSet{std::string(kNewSetName), entry_text});
  QTableWidgetItem* item = nullptr;
  {
    // Blocking keeps setItem from reaching OnItemChanged, which moves focus to the edit, and
    // setCurrentCell from reaching OnCurrentRowChanged; shown_ and the edit are set by hand
    // afterwards.
    const QSignalBlocker blocker(list_);
    list_->insertRow(position);
    item = new QTableWidgetItem(QtText(kNewSetName));
    list_->setItem(position, 0, item);
    list_->clearSelection();
    list_->setCurrentCell(position, 0);
  }
  shown_ = position;
  entry_->setText(QtText(entry_text));
  list_->setFocus();
  // Opens the name for editing at once; finishing it reaches OnItemChanged, which stores the name
  // and moves focus to the edit.
  list_->editItem(item);
}

void ExtensionSetEditor::AddSet() {
  const std::string text = Utf8(entry_->text());
  // With a row shown, its edit text is saved and a blank set goes right after it; for example
  // shown_ 1 inserts at 2. With none shown, the text typed beforehand becomes the entry text of a
  // set at the end.
  if (shown_ >= 0) {
    TakeEditText();
    InsertSet(shown_ + 1, {});
  } else {
    InsertSet(static_cast<int>(sets_.size()), text);
  }
}

void ExtensionSetEditor::AddCurrentSettings() {
  if (current_ == nullptr) return;
  // The edit field belongs to the selected set; the current list makes a set of its own.
  TakeEditText();
  const std::string joined = JoinWithCommas(CurrentFilterList(*current_, shown_kind_));
  InsertSet(shown_ >= 0 ? shown_ + 1 : static_cast<int>(sets_.size()), joined);
}

void ExtensionSetEditor::RemoveSelected() {
  TakeEditText();
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  // Rows are removed from the highest down so each erase leaves the lower indices valid; for
  // example rows 1 and 3 erase 3, then 1.
  std::sort(rows.rbegin(), rows.rend());
  {
    // Blocked so that no row change runs while sets_ and the table differ in size.
    const QSignalBlocker blocker(list_);
    for (const int row : rows) {
      sets_.erase(sets_.begin() + row);
      list_->removeRow(row);
    }
  }
  // Cleared first, so the call below does not write the edit text into whichever set now has the
  // old index.
  shown_ = -1;
  OnCurrentRowChanged(list_->currentRow());
}

void ExtensionSetEditor::accept() {
  TakeEditText();
  std::error_code ec;
  // On a failed write the dialog stays open, and neither the app's sets nor Recorded change.
  if (!WriteExtensionSetFile(file_, sets_, ec)) {
    questioner_.Ask(kWriteFailed, "拡張子セットの編集", QuestionButtons::kOk,
                    QuestionIcon::kExclamation);
    return;
  }
  app_sets_ = sets_;
  emit Recorded();
  QDialog::accept();
}

}  // namespace kovalt::gui
