/*
 * Builds and runs the settings form of one sync set. A folder group, the filter panel and an
 * option group sit on top, then a grip that resizes the folder list, a bar of display filters,
 * column and backup options, and the result list below. Check boxes write straight into set_.form
 * and mark the form modified. PullIntoForm copies set_.form into the widgets once at construction,
 * and PushFromForm gathers column widths and pushes the form into the document before saving.
 * Focus changes in three inputs decide what the shared Add button does.
 */
#include "gui/kovalt_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/run/run_archives.h"
#include "core/syncset/settings_writer.h"
#include "gui/app_context.h"
#include "gui/command_ids.h"
#include "gui/dialogs/row_launcher.h"
#include "gui/filter_panel.h"
#include "gui/flist_ctrl.h"
#include "gui/folder_list_model.h"
#include "gui/folder_lst_view.h"
#include "gui/qt_text.h"
#include "gui/result_table_model.h"
#include "gui/splitter_grip.h"
#include "gui/texts.h"

namespace kovalt::gui {
namespace {

// The width the form was designed for; the column box and "Fit" appear beyond it.
constexpr int kDesignWidth = 760;
// Base height of the folder list; the grip's offset is added to it.
constexpr int kFolderListHeight = 150;

// The object name carries the control id as text; the tooltip is set only when tip is not empty.
QCheckBox* Check(std::string_view label, int id, std::string_view tip, QWidget* parent) {
  auto* box = new QCheckBox(Q(label), parent);
  box->setObjectName(QString::number(id));
  if (!tip.empty()) box->setToolTip(Q(tip));
  return box;
}

}  // namespace

CKovaltView::CKovaltView(AppContext& app, SyncSet set, bool show_saved_rows, QWidget* parent)
    : QWidget(parent), app_(app), set_(std::move(set)), title_(Q(text::kDocumentName)) {
  setObjectName(QStringLiteral("101"));
  launcher_ = std::make_unique<RowLauncher>(app_.settings, *app_.questioner);
  // The widgets have to exist before PullIntoForm below fills them.
  BuildForm();
  // The run context is prepared once; each run refills it.
  param_.front_end = &front_end_;
  param_.pending_rows = &pending_;
  PullIntoForm(show_saved_rows);
}

CKovaltView::~CKovaltView() {
  // The history's first two entries are kept for the next session.
  const int count = folder_input_->count();
  // Empty strings when the history has fewer entries, so a shorter history clears the remembered
  // slots.
  app_.settings.INPUT_FOLDER1 = count > 0 ? U8(folder_input_->itemText(0)) : std::string();
  app_.settings.INPUT_FOLDER2 = count > 1 ? U8(folder_input_->itemText(1)) : std::string();
  app_.Store("view", "INPUT_FOLDER1");
  app_.Store("view", "INPUT_FOLDER2");
  // Joined first, so the run has ended before a waiting batch is told it ended early.
  run_.Join();
  // A batch waiting for this form's run is not left waiting for a form that is gone.
  EndBatchRun(BatchRunOutcome::kEndedEarly);
}

void CKovaltView::BuildForm() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(3);

  upper_panel_ = new QWidget(this);
  auto* upper = new QHBoxLayout(upper_panel_);
  upper->setContentsMargins(0, 0, 0, 0);
  // Stretch factors 52, 38 and 10 share the upper row's width: 1000 spare pixels split roughly
  // 520, 380 and 100.
  upper->addWidget(BuildFolderGroup(), 52);
  filter_ = new FilterPanel(app_, this);
  upper->addWidget(filter_, 38);
  upper->addWidget(BuildOptionGroup(), 10);
  layout->addWidget(upper_panel_);

  grip_ = new SplitterGrip(this);
  layout->addWidget(grip_);
  // The grip reports an offset from the base height, not a new height; folder_list_height_ stays
  // fixed and the offset is added each time, e.g. 150 + 40 = 190.
  connect(grip_, &SplitterGrip::OffsetChanged, this, [this](int offset) {
    folder_list_->setFixedHeight(folder_list_height_ + offset);
  });

  list_bar_ = BuildListBar();
  layout->addWidget(list_bar_);

  results_ = new ResultTableModel(set_, this);
  result_list_ = new CFlistCtrl(*results_, images_, this);
  // Stretch 1 gives the result list all the vertical space the other rows leave.
  layout->addWidget(result_list_, 1);
  connect(result_list_, &CFlistCtrl::ColumnClicked, this, &CKovaltView::OnColumnClicked);
  connect(result_list_, &CFlistCtrl::RowCommand, this, &CKovaltView::OnCommand);
  connect(result_list_, &CFlistCtrl::RowsDoubleClicked, this,
          &CKovaltView::LaunchDoubleClicked);

  connect(filter_, &FilterPanel::Modified, this, &CKovaltView::MarkModified);
  connect(filter_, &FilterPanel::AddPressed, this, &CKovaltView::OnAddPressed);
  // Focus arriving in the filter's input and set combo reaches eventFilter, which tracks which
  // input had focus last.
  filter_->Input()->installEventFilter(this);
  filter_->SetCombo()->installEventFilter(this);
}

QGroupBox* CKovaltView::BuildFolderGroup() {
  auto* group = new QGroupBox(Q(text::kGroupFolders), this);
  group->setObjectName(QStringLiteral("1052"));
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(3);

  auto* input_row = new QHBoxLayout;
  input_row->addWidget(new QLabel(Q(text::kFolderInputLabel), group));
  folder_input_ = new QComboBox(group);
  folder_input_->setObjectName(QStringLiteral("1044"));
  folder_input_->setEditable(true);
  // NoInsert keeps typed text out of the history list; Return adds the folder instead, through the
  // returnPressed connection below.
  folder_input_->setInsertPolicy(QComboBox::NoInsert);
  folder_input_->installEventFilter(this);
  // Both the combo and its line edit are watched, since focus in an editable combo can land on
  // either.
  folder_input_->lineEdit()->installEventFilter(this);
  input_row->addWidget(folder_input_, 1);
  // Each picture button is recorded in buttons_, which is what Button(id) searches, so the
  // connections below come after every button is made.
  auto picture = [&](int id, std::string_view tip) {
    auto* button = new QPushButton(group);
    button->setObjectName(QString::number(id));
    button->setIcon(images_.Button(id));
    button->setToolTip(Q(tip));
    button->setFixedSize(26, 24);
    buttons_.push_back(button);
    return button;
  };
  input_row->addWidget(picture(1013, text::kTipFolderChooser));
  input_row->addWidget(picture(1029, text::kTipArchiveChooser));
  grid->addLayout(input_row, 0, 0, 1, 2);

  folder_model_ = new FolderListModel(set_.doc.folders, this);
  folder_list_ = new CFolderLstView(*folder_model_, images_, group);
  folder_list_height_ = kFolderListHeight;
  folder_list_->setFixedHeight(folder_list_height_);
  grid->addWidget(folder_list_, 1, 0);
  auto* side = new QVBoxLayout;
  side->setSpacing(2);
  side->addWidget(picture(1011, text::kTipAdd));
  side->addWidget(picture(1019, text::kTipModify));
  side->addWidget(picture(1012, text::kTipDelete));
  side->addWidget(picture(1017, text::kTipRotate));
  side->addStretch();
  grid->addLayout(side, 1, 1);

  auto* bottom = new QHBoxLayout;
  include_subfolders_ = Check(text::kIncludeSubfolders, 1021, {}, group);
  bottom->addWidget(include_subfolders_);
  progress_ = new QProgressBar(group);
  progress_->setObjectName(QStringLiteral("1054"));
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(14);
  bottom->addWidget(progress_, 1);
  grid->addLayout(bottom, 2, 0, 1, 2);

  connect(Button(1011), &QPushButton::clicked, this, &CKovaltView::AddFolder);
  connect(Button(1019), &QPushButton::clicked, this, &CKovaltView::ModifyFolders);
  connect(Button(1012), &QPushButton::clicked, this, &CKovaltView::DeleteFolder);
  connect(Button(1017), &QPushButton::clicked, this, &CKovaltView::RotateFolders);
  connect(Button(1013), &QPushButton::clicked, this, &CKovaltView::ChooseFolder);
  connect(Button(1029), &QPushButton::clicked, this, &CKovaltView::ChooseArchive);
  connect(folder_input_->lineEdit(), &QLineEdit::returnPressed, this, &CKovaltView::AddFolder);
  connect(folder_list_, &CFolderLstView::DeletePressed, this, &CKovaltView::DeleteFolder);
  connect(folder_list_, &CFolderLstView::clicked, this,
          [this](const QModelIndex& index) { OnFolderClicked(index.row()); });
  connect(folder_list_, &CFolderLstView::FolderCommand, this, &CKovaltView::OnFolderCommand);
  connect(folder_model_, &FolderListModel::AddressEdited, this, &CKovaltView::OnAddressEdited);
  connect(folder_model_, &FolderListModel::CheckToggled, this, &CKovaltView::MarkModified);
  // A model reset and any selection change both call UpdateFolderButtons.
  connect(folder_model_, &QAbstractItemModel::modelReset, this, &CKovaltView::UpdateFolderButtons);
  connect(folder_list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CKovaltView::UpdateFolderButtons);
  // clicked fires on user clicks and not on setChecked, so PullIntoForm's setChecked calls do not
  // mark the form modified.
  connect(include_subfolders_, &QCheckBox::clicked, this, [this](bool on) {
    set_.form.include_subfolders = on ? 1 : 0;
    MarkModified();
  });
  return group;
}

QGroupBox* CKovaltView::BuildOptionGroup() {
  auto* group = new QGroupBox(Q(text::kGroupOptions), this);
  group->setObjectName(QStringLiteral("1050"));
  auto* box = new QVBoxLayout(group);
  box->setContentsMargins(6, 4, 6, 4);
  duplicate_copy_ = Check(text::kDuplicateCopy, 1016, text::kTipDuplicate, group);
  subfolder_op_ = Check(text::kSubfolderOperation, 1026, text::kTipSubfolderOp, group);
  attribute_op_ = Check(text::kAttributeOperation, 1028, text::kTipAttribute, group);
  box->addWidget(duplicate_copy_);
  box->addWidget(subfolder_op_);
  box->addWidget(attribute_op_);
  box->addStretch();
  connect(duplicate_copy_, &QCheckBox::clicked, this, [this](bool on) {
    set_.form.duplicate_copy = on ? 1 : 0;
    MarkModified();
  });
  connect(subfolder_op_, &QCheckBox::clicked, this, [this](bool on) {
    set_.form.subfolder_operation = on ? 1 : 0;
    MarkModified();
  });
  connect(attribute_op_, &QCheckBox::clicked, this, [this](bool on) {
    set_.form.attribute_operation = on ? 1 : 0;
    MarkModified();
  });
  return group;
}

QWidget* CKovaltView::BuildListBar() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);

  auto* filters = new QGroupBox(Q(text::kGroupDisplayFilter), bar);
  filters->setObjectName(QStringLiteral("1049"));
  auto* filter_row = new QHBoxLayout(filters);
  filter_row->setContentsMargins(6, 2, 6, 2);
  const std::string_view labels[4] = {text::kFilterAll, text::kFilterActions,
                                      text::kFilterMissing, text::kFilterNewer};
  // ids[i] and labels[i] pair up, and the index i is the display filter value passed to
  // SetDisplayFilter.
  const int ids[4] = {1022, 1023, 1024, 1027};
  for (int i = 0; i < 4; ++i) {
    display_radios_[i] = new QRadioButton(Q(labels[i]), filters);
    display_radios_[i]->setObjectName(QString::number(ids[i]));
    filter_row->addWidget(display_radios_[i]);
    connect(display_radios_[i], &QRadioButton::clicked, this, [this, i] { SetDisplayFilter(i); });
  }
  filter_row->addStretch();
  row->addWidget(filters, 1);

  column_box_ = new QGroupBox(Q(text::kGroupColumns), bar);
  column_box_->setObjectName(QStringLiteral("1081"));
  auto* column_row = new QHBoxLayout(column_box_);
  column_row->setContentsMargins(6, 2, 6, 2);
  size_shown_ = Check(text::kSizeShown, 1045, {}, column_box_);
  fit_ = new QPushButton(Q(text::kFit), column_box_);
  fit_->setObjectName(QStringLiteral("1098"));
  column_row->addWidget(size_shown_);
  column_row->addWidget(fit_);
  row->addWidget(column_box_);
  // Hidden until resizeEvent finds the form wide enough.
  column_box_->hide();
  connect(size_shown_, &QCheckBox::clicked, this, &CKovaltView::ToggleSizeColumns);
  connect(fit_, &QPushButton::clicked, this, [this] { result_list_->Fit(); });

  auto* options = new QGroupBox(Q(text::kGroupOption), bar);
  options->setObjectName(QStringLiteral("1048"));
  auto* option_row = new QHBoxLayout(options);
  option_row->setContentsMargins(6, 2, 6, 2);
  compressed_backup_ = Check(text::kCompressedBackup, 1020, {}, options);
  backup_summary_ = new QLineEdit(options);
  backup_summary_->setObjectName(QStringLiteral("1014"));
  // Read-only: its text comes only from UpdateBackupSummary.
  backup_summary_->setReadOnly(true);
  backup_summary_->setMinimumWidth(140);
  option_row->addWidget(compressed_backup_);
  option_row->addWidget(backup_summary_, 1);
  row->addWidget(options);
  connect(compressed_backup_, &QCheckBox::clicked, this, [this](bool on) {
    set_.form.compressed_backup = on ? 1 : 0;
    MarkModified();
  });
  return bar;
}

QPushButton* CKovaltView::Button(int control) const {
  // Linear search by object name over the picture buttons only, so check boxes and Fit are never
  // found; an unknown id gives nullptr.
  for (QPushButton* button : buttons_) {
    if (button->objectName() == QString::number(control)) return button;
  }
  return nullptr;
}

void CKovaltView::PullIntoForm(bool show_saved_rows) {
  FormValues& form = set_.form;
  folder_model_->SetCheckBoxes(form.folder_check_boxes != 0);
  folder_list_->ColumnWidth().SetInitial(form.folder_column_width);
  filter_->SetSet(set_);
  include_subfolders_->setChecked(form.include_subfolders != 0);
  duplicate_copy_->setChecked(form.duplicate_copy != 0);
  subfolder_op_->setChecked(form.subfolder_operation != 0);
  attribute_op_->setChecked(form.attribute_operation != 0);
  compressed_backup_->setChecked(form.compressed_backup != 0);
  size_shown_->setChecked(form.size_column != 0);
  result_list_->RestoreWidths(form.result_column_widths);
  // & 3 keeps the index in 0..3, so a stored 6 picks radio 2.
  if (display_radios_[form.display_filter & 3]) {
    display_radios_[form.display_filter & 3]->setChecked(true);
  }
  // Any list kind other than kListDelete is treated as an update list.
  SetListMode(form.list_kind == kListDelete ? kListDelete : kListUpdate);
  UpdateBackupSummary();
  // The input history: the remembered second entry, then the first at the top.
  for (const std::string* remembered :
       {&app_.settings.INPUT_FOLDER2, &app_.settings.INPUT_FOLDER1}) {
    if (!remembered->empty()) folder_input_->insertItem(0, Q(*remembered));
  }
  // Clears the edit text, so the input starts empty while the history stays in the drop-down.
  folder_input_->setCurrentText(QString());
  results_->SetSizeMode(app_.settings.SIZE_MODE);
  result_list_->UpdateTextWidths();
  if (show_saved_rows) {
    // Marking the list edited makes SaveTo ask whether to save the shown rows.
    form.list_edited = 1;
    results_->Refresh();
    ShowVisibleCount();
  }
  UpdateFolderButtons();
}

void CKovaltView::PushFromForm() {
  // The widths are written into set_.form before PushFormIntoDoc, so the document receives the
  // current ones.
  set_.form.result_column_widths = result_list_->KeptWidths();
  set_.form.folder_column_width = folder_list_->ColumnWidth().Column();
  PushFormIntoDoc(set_);
}

void CKovaltView::UpdateBackupSummary() {
  std::string_view mode = text::kBackupDefault;
  // Modes 1 and 2 pick their own texts and any other value the default; e.g. mode 2 with
  // create_log 0 gives the fixed-location text followed by " Log:Off".
  if (set_.doc.archive_location_mode == 1) mode = text::kBackupToBase;
  if (set_.doc.archive_location_mode == 2) mode = text::kBackupToFixed;
  const std::string summary =
      std::string(mode) + " Log:" + (set_.doc.create_log != 0 ? "On" : "Off");
  // Kept in the form as well as shown.
  set_.form.backup_summary = summary;
  backup_summary_->setText(Q(summary));
}

void CKovaltView::ApplyGlobalSettings() {
  results_->SetSizeMode(app_.settings.SIZE_MODE);
  result_list_->UpdateTextWidths();
}

void CKovaltView::SetPath(const QString& path) {
  path_ = path;
  // lastIndexOf gives -1 without a slash, so +1 keeps the whole path; "/data/a.kvs" gives the
  // title "a.kvs".
  SetTitle(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void CKovaltView::SetTitle(const QString& title) {
  title_ = title;
  emit TitleChanged();
}

void CKovaltView::SetModified(bool modified) {
  // Emits only on a real change, so repeated calls with the same value stay silent.
  if (modified_ == modified) return;
  modified_ = modified;
  emit ModifiedChanged(modified);
}

bool CKovaltView::SaveTo(const QString& path) {
  // Pushed first, so the saved file holds the form's current values and widths.
  PushFromForm();
  SettingsWriteOptions options;
  options.leave_date = app_.settings.bLeaveDate != 0;
  if (set_.form.list_edited != 0) {
    // Only an explicit Yes saves the list; the shown rows are gathered whatever the answer.
    options.save_list = app_.Ask(Q(text::kSaveEditedList), Q(text::kDocumentName),
                                 QuestionButtons::kYesNo,
                                 QuestionIcon::kQuestion) == Answer::kYes;
    std::vector<std::size_t> shown;
    const ResultListModel& list = results_->List();
    shown.reserve(list.ItemCount());
    for (std::size_t item = 0; item < list.ItemCount(); ++item) {
      // Items that map to no row are skipped, so shown holds row indices in list order.
      if (const auto row = list.RowOf(item)) shown.push_back(*row);
    }
    options.shown_rows = std::move(shown);
  }
  std::error_code ec;
  if (!SaveSettingsFile(std::filesystem::path(U8(path)), set_, options, ec)) {
    app_.Ask(Q(text::kSaveFailed) + QLatin1Char('\n') + path + QLatin1Char('\n') +
                 QString::fromStdString(ec.message()),
             Q(text::kDocumentName), QuestionButtons::kOk, QuestionIcon::kExclamation);
    // On failure the path and the modified flag stay as they were.
    return false;
  }
  // Only after a successful write does the form take the new path and title and become unmodified.
  SetPath(path);
  SetModified(false);
  return true;
}

QString CKovaltView::PaneText(int pane) const {
  switch (pane) {
    case 1:
      return set_.form.list_kind == kListDelete ? QStringLiteral("削除リスト")
                                                : QStringLiteral("更新リスト");
    case 2: {
      // The second name follows the list kind: a delete list shows deletions where an update list
      // shows actions.
      const std::string_view names[4] = {
          text::kFilterAll,
          set_.form.list_kind == kListDelete ? text::kFilterDeletions : text::kFilterActions,
          text::kFilterMissing, text::kFilterNewer};
      return Q(names[set_.form.display_filter & 3]);
    }
    case 4:
      // A negative count means no list has been counted, so the pane shows a placeholder text.
      if (visible_count_ < 0) return Q(text::kPaneListCount);
      return Q(text::kFileCount).arg(visible_count_);
    // Panes 0, 3 and any other number stay empty.
    default:
      return {};
  }
}

void CKovaltView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // E.g. width 900 gives 870: the column box shows (870 ≥ 825) but Fit stays hidden (870 < 880);
  // from width 910 both show.
  const int scaled = width() - 30;
  column_box_->setVisible(scaled >= kDesignWidth + 65);
  fit_->setVisible(scaled >= kDesignWidth + 120);
}

bool CKovaltView::eventFilter(QObject* watched, QEvent* event) {
  // A FocusIn in any watched input records it as the last focus and switches the filter panel's
  // Add mode to match.
  if (event->type() == QEvent::FocusIn) {
    if (watched == folder_input_ || watched == folder_input_->lineEdit()) {
      last_focus_ = Focus::kFolderInput;
    } else if (watched == filter_->SetCombo()) {
      last_focus_ = Focus::kSetCombo;
    } else if (watched == filter_->Input()) {
      last_focus_ = Focus::kFilterInput;
    }
    filter_->SetFolderAddActive(last_focus_ == Focus::kFolderInput);
  }
  // The base filter's result is returned, so the event still reaches the input.
  return QWidget::eventFilter(watched, event);
}

void CKovaltView::OnAddPressed() {
  // "追加" adds a folder while the folder input had the focus last.
  if (last_focus_ == Focus::kFolderInput) {
    AddFolder();
  } else {
    // With any other last focus, the filter panel adds its own entry.
    filter_->AddEntry();
  }
}

}  // namespace kovalt::gui
