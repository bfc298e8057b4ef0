/*
 * Edits the filter state of one SyncSet: a mode per kind (0, 1 or 2, the radio index) and the
 * entry list of the kind shown in the list box. Each command returns at once until SetSet has been
 * called. Changes go straight into the set, after which UpdateRadios and ShowList redraw the
 * controls from it. Modified is emitted only for a real change. The add button and Enter only emit
 * AddPressed, so the form decides whether AddEntry runs.
 */
#include "gui/filter_panel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "gui/app_context.h"
#include "gui/qt_text.h"
#include "gui/texts.h"

namespace kovalt::gui {
namespace {

// Control numbers of the radios by kind and mode.
constexpr int kRadioIds[3][3] = {{1000, 1001, 1002}, {1008, 1009, 1010}, {1030, 1031, 1032}};

// Returns the word the list label starts with for kind; a value outside the three enumerators
// gives an empty view.
std::string_view KindWord(FilterKind kind) {
  switch (kind) {
    case FilterKind::kExtension: return text::kKindExtension;
    case FilterKind::kFileName: return text::kKindFile;
    case FilterKind::kFolderName: return text::kKindFolder;
  }
  return {};
}

}  // namespace

// Builds a grid: column 0 holds the label over the list box, rows 0 to 2 hold a kind name and its
// three radios, row 3 holds the input, and row 4 holds the set drop-down with add and remove.
FilterPanel::FilterPanel(AppContext& app, QWidget* parent)
    : QGroupBox(Q(text::kGroupTargets), parent), app_(app) {
  setObjectName(QStringLiteral("1051"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(2);

  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("1047"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("1003"));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setMinimumWidth(90);
  grid->addWidget(label_, 0, 0);
  grid->addWidget(list_, 1, 0, 5, 1);

  const std::string_view row_names[3] = {text::kKindExtension, text::kRowFileName,
                                         text::kRowFolderName};
  const std::string_view mode_names[3] = {text::kRadioAll, text::kRadioOnly, text::kRadioExcept};
  for (int kind = 0; kind < 3; ++kind) {
    grid->addWidget(new QLabel(Q(row_names[kind]), this), kind, 1);
    rows_[kind] = new QButtonGroup(this);
    auto* row = new QHBoxLayout;
    for (int mode = 0; mode < 3; ++mode) {
      auto* radio = new QRadioButton(Q(mode_names[mode]), this);
      radio->setObjectName(QString::number(kRadioIds[kind][mode]));
      // The button id is the mode index, so idClicked hands the mode straight to SelectMode.
      rows_[kind]->addButton(radio, mode);
      row->addWidget(radio);
    }
    row->addStretch();
    grid->addLayout(row, kind, 2);
    connect(rows_[kind], &QButtonGroup::idClicked, this,
            [this, kind](int mode) { SelectMode(static_cast<FilterKind>(kind), mode); });
  }

  auto* input_row = new QHBoxLayout;
  input_row->addWidget(new QLabel(Q(text::kInputLabel), this));
  input_ = new QLineEdit(this);
  input_->setObjectName(QStringLiteral("1004"));
  input_row->addWidget(input_, 1);
  browse_ = new QPushButton(QStringLiteral(".."), this);
  browse_->setObjectName(QStringLiteral("1057"));
  browse_->setFixedWidth(28);
  input_row->addWidget(browse_);
  grid->addLayout(input_row, 3, 1, 1, 2);

  auto* set_row = new QHBoxLayout;
  sets_ = new QComboBox(this);
  sets_->setObjectName(QStringLiteral("1025"));
  set_row->addWidget(sets_, 1);
  add_ = new QPushButton(Q(text::kAdd), this);
  add_->setObjectName(QStringLiteral("1005"));
  add_->setDefault(true);
  remove_ = new QPushButton(Q(text::kRemove), this);
  remove_->setObjectName(QStringLiteral("1006"));
  remove_->setEnabled(false);
  set_row->addWidget(add_);
  set_row->addWidget(remove_);
  grid->addLayout(set_row, 4, 1, 1, 2);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  // Selecting copies the first selected text into the input; remove is enabled only while the list
  // is enabled, which ShowList ties to an editing mode.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    const auto selected = list_->selectedItems();
    if (!selected.isEmpty()) input_->setText(selected.front()->text());
    remove_->setEnabled(!selected.isEmpty() && list_->isEnabled());
  });
  connect(add_, &QPushButton::clicked, this, &FilterPanel::AddPressed);
  connect(input_, &QLineEdit::returnPressed, this, &FilterPanel::AddPressed);
  connect(remove_, &QPushButton::clicked, this, &FilterPanel::RemoveSelected);
  connect(browse_, &QPushButton::clicked, this, &FilterPanel::ChooseFolderName);
  RefillSets();
}

// Only a pointer is kept, so set must outlive its use here.
void FilterPanel::SetSet(SyncSet& set) {
  set_ = &set;
  shown_kind_ = FilterKind::kExtension;
  UpdateRadios();
  ShowList();
}

// The shown kind follows the chosen row even when the mode is unchanged, so clicking an already
// checked radio switches the list box to that kind without emitting Modified.
void FilterPanel::SelectMode(FilterKind kind, int mode) {
  if (!set_) return;
  std::int32_t& current = FilterMode(*set_, kind);
  const bool changed = current != mode;
  current = mode;
  shown_kind_ = kind;
  UpdateRadios();
  ShowList();
  if (changed) emit Modified();
}

// Example: modes 0, 2, 0 set changed at the file-name kind; all three are reset to 0 and Modified
// is emitted once.
void FilterPanel::AllTargets() {
  if (!set_) return;
  bool changed = false;
  for (const FilterKind kind :
       {FilterKind::kExtension, FilterKind::kFileName, FilterKind::kFolderName}) {
    // Compares before the reset below; once changed is true the comparison is skipped, but every
    // kind is still reset.
    changed = changed || FilterMode(*set_, kind) != 0;
    FilterMode(*set_, kind) = 0;
  }
  UpdateRadios();
  ShowList();
  if (changed) emit Modified();
}

void FilterPanel::AddEntry() {
  if (!set_) return;
  // Index 0 is the placeholder, so index i picks OfferedSets()[i - 1]; with two offered sets,
  // index 2 picks the second and a higher index adds nothing.
  const int set_index = sets_->currentIndex();
  if (set_index >= 1) {
    const auto& offered = app_.OfferedSets();
    if (static_cast<std::size_t>(set_index) > offered.size()) return;
    ApplyEntryText(*set_, shown_kind_,
                   offered[static_cast<std::size_t>(set_index - 1)].entry_text);
    sets_->setCurrentIndex(0);
  } else {
    // An empty entry is ignored silently; a duplicate shows a message and keeps the typed text;
    // only an added entry clears the input.
    switch (AddFilterEntry(*set_, shown_kind_, U8(input_->text()))) {
      case AddEntryResult::kEmpty:
        return;
      case AddEntryResult::kDuplicate:
        app_.Ask(Q(text::kAlreadySet), Q(text::kExtensionInput), QuestionButtons::kOk,
                 QuestionIcon::kExclamation);
        return;
      case AddEntryResult::kAdded:
        input_->clear();
        break;
    }
  }
  UpdateRadios();
  ShowList();
  emit Modified();
}

void FilterPanel::RemoveSelected() {
  if (!set_) return;
  std::vector<std::string>* list = SelectedFilterList(*set_, shown_kind_);
  if (!list) return;
  std::vector<int> rows;
  for (const QListWidgetItem* item : list_->selectedItems()) rows.push_back(list_->row(item));
  // Erasing from the highest row down keeps the lower row numbers valid: rows 1 and 3 erase 3
  // first, then 1.
  std::sort(rows.rbegin(), rows.rend());
  for (const int row : rows) {
    if (row >= 0 && row < static_cast<int>(list->size())) list->erase(list->begin() + row);
  }
  ShowList();
  // Modified follows the number of selected rows, not the number actually erased.
  if (!rows.empty()) emit Modified();
}

// The placeholder goes first so each offered set sits at its index plus one, as AddEntry expects.
void FilterPanel::RefillSets() {
  sets_->clear();
  sets_->addItem(Q(text::kSetPlaceholder));
  for (const ExtensionSet& set : app_.OfferedSets()) sets_->addItem(Q(set.name));
  sets_->setCurrentIndex(0);
}

void FilterPanel::UpdateRadios() {
  if (!set_) return;
  for (int kind = 0; kind < 3; ++kind) {
    const int mode = FilterMode(*set_, static_cast<FilterKind>(kind));
    // A mode outside 0 to 2 has no button, leaving that row's radios as they were.
    if (QAbstractButton* radio = rows_[kind]->button(mode)) radio->setChecked(true);
  }
}

// Modes 1 and 2 edit a list; in mode 0 the input and list are disabled and the label keeps its
// earlier text, while the add button stays enabled if a folder can be added.
void FilterPanel::ShowList() {
  list_->clear();
  const int mode = set_ ? FilterMode(*set_, shown_kind_) : 0;
  const bool editing = mode == 1 || mode == 2;
  input_->setEnabled(editing);
  list_->setEnabled(editing);
  add_->setEnabled(editing || folder_add_active_);
  remove_->setEnabled(false);
  if (!editing) return;
  label_->setText(Q(KindWord(shown_kind_)) + QLatin1Char(':') +
                  Q(mode == 1 ? text::kModeOnlyWord : text::kModeExceptWord));
  if (const auto* entries = SelectedFilterList(*set_, shown_kind_)) {
    for (const std::string& entry : *entries) list_->addItem(Q(entry));
  }
}

void FilterPanel::SetFolderAddActive(bool active) {
  folder_add_active_ = active;
  const int mode = set_ ? FilterMode(*set_, shown_kind_) : 0;
  add_->setEnabled(mode == 1 || mode == 2 || folder_add_active_);
}

// Puts only the last path part into the input: "/home/user/docs/" loses its trailing slash and
// gives "docs"; a lone "/" is kept and gives an empty name.
void FilterPanel::ChooseFolderName() {
  const QString chosen = QFileDialog::getExistingDirectory(this, Q(text::kChooseFilterFolder));
  if (chosen.isEmpty()) return;
  QString name = chosen;
  while (name.size() > 1 && name.endsWith(QLatin1Char('/'))) name.chop(1);
  input_->setText(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
}

}  // namespace kovalt::gui
