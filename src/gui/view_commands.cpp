// The form's commands: run commands and their enable rules, the display filter, sorting by
// column clicks, the size columns, the folder check boxes and the row edits.
#include <QCheckBox>
#include <QRadioButton>

#include "core/app/make_folders.h"
#include "core/param/run_flags.h"
#include "core/param/sync_param.h"
#include "core/run/confirmations.h"
#include "core/syncset/result_sort.h"
#include "gui/app_context.h"
#include "gui/command_ids.h"
#include "gui/dialogs/comp_sheet.h"
#include "gui/dialogs/csv_save_dialog.h"
#include "gui/dialogs/log_file_set_dialog.h"
#include "gui/dialogs/row_launcher.h"
#include "gui/dialogs/tool_set_dialog.h"
#include "gui/filter_panel.h"
#include "gui/flist_ctrl.h"
#include "gui/folder_list_model.h"
#include "gui/folder_lst_view.h"
#include "gui/kovalt_view.h"
#include "gui/qt_text.h"
#include "gui/result_table_model.h"
#include "gui/texts.h"

namespace kovalt::gui {
namespace {

// Menu texts of the commands whose work comes with a later part of the program.
const char* PendingCommandName(int id) {
  // Only kIdHangUp and kIdDisconnect have names; any other id gets the empty literal, which
  // IsPendingCommand reads as not pending.
  switch (id) {
    case kIdHangUp: return "ダイアルアップの切断";
    case kIdDisconnect: return "切断";
    default: return "";
  }
}

// The empty literal's first character is the terminating '\0', so only the two named ids pass this
// test.
bool IsPendingCommand(int id) { return PendingCommandName(id)[0] != '\0'; }

}  // namespace

// Claims every id that OnCommand dispatches, plus the pending ids except kIdDisconnect. So
// kIdHangUp is claimed and reaches NotBuiltYet, while kIdDisconnect is not claimed here.
bool CKovaltView::HandlesCommand(int id) const {
  switch (id) {
    case kIdCompare: case kIdSynchronise: case kIdStop: case kIdDeleteCheck:
    case kIdIncrementalDelete: case kIdShowActions: case kIdShowAll: case kIdSizeColumns:
    case kIdFolderCheckBoxes: case kIdAclCopy: case kIdSortByName: case kIdSortByBaseTime:
    case kIdAllExtensions: case kIdExtensionsOnly: case kIdExtensionsExcept:
    case kIdFileNamesOnly: case kIdFileNamesExcept: case kIdFolderNamesOnly:
    case kIdFolderNamesExcept: case kIdAllTargets: case kIdWithdrawAction: case kIdAllowAction:
    case kIdRemoveRows: case kIdCsvExport: case kIdToolSettings: case kIdBackupSettings:
    case kIdLogSettings: case kIdTool1: case kIdTool2: case kIdTool3: case kIdOpenAssociated:
    case kIdListCompare: case kIdListSync: case kIdMakeFoldersAndCopy: case kIdRunSelectedRows:
    case kIdArchiveAllWithFolders: case kIdArchiveAllNoFolders: case kIdArchiveSelected:
      return true;
    default:
      return id != kIdDisconnect && IsPendingCommand(id);
  }
}

CommandUi CKovaltView::CommandState(int id) const {
  // This form's run counts from its start, before its worker has taken the idle flag.
  const bool idle = g_bIdle.load() == 1 && !run_active_;
  // rowCount counts only the items the views know of, and a run holds copies or an empty list, so
  // commands that read the rows also wait for the run to end.
  const bool rows_shown = results_->rowCount() > 0 && !results_->InRun();
  CommandUi ui;
  switch (id) {
    // Run commands need idle and Stop needs its opposite, so exactly one of the two sides is
    // enabled at any time.
    case kIdCompare: case kIdSynchronise: case kIdDeleteCheck: case kIdIncrementalDelete:
      ui.enabled = idle;
      break;
    case kIdStop:
      ui.enabled = !idle;
      break;
    case kIdListCompare: case kIdListSync:
      ui.enabled = idle && rows_shown;
      break;
    // Show Actions is enabled only from filter 0 and Show All only from filter 1. With filter 2 or
    // 3, both are disabled and the filter can change only through the radios.
    case kIdShowActions:
      ui.enabled = set_.form.display_filter == 0 && !run_active_;
      break;
    case kIdShowAll:
      ui.enabled = set_.form.display_filter == 1 && !run_active_;
      break;
    case kIdSizeColumns:
      ui.checkable = true;
      ui.checked = results_->SizeColumns();
      ui.enabled = !run_active_;
      break;
    case kIdFolderCheckBoxes:
      ui.checkable = true;
      ui.checked = set_.form.folder_check_boxes != 0;
      break;
    case kIdAclCopy:
      ui.checkable = true;
      ui.checked = set_.form.acl_copy != 0;
      break;
    case kIdArchiveAllWithFolders: case kIdArchiveAllNoFolders:
      // Archiving all rows needs a selected folder entry and a shown list; archiving selected rows
      // instead needs selected result items.
      ui.enabled = folder_list_->SelectedItem() >= 0 && rows_shown;
      break;
    case kIdArchiveSelected:
      ui.enabled = folder_list_->SelectedItem() >= 0 && !result_list_->SelectedItems().empty();
      break;
    case kIdHangUp:
      ui.enabled = false;  // no FTP connection or dial-up line exists in this version
      break;
    case kIdCsvExport:
      ui.enabled = !run_active_;  // a run rewrites the rows under the worker
      break;
    case kIdAllExtensions: case kIdExtensionsOnly: case kIdExtensionsExcept:
    case kIdFileNamesOnly: case kIdFileNamesExcept: case kIdFolderNamesOnly:
    case kIdFolderNamesExcept: case kIdAllTargets:
      ui.enabled = !run_active_;
      break;
    // Every other id gets a default-constructed CommandUi.
    default:
      break;
  }
  return ui;
}

void CKovaltView::OnCommand(int id) {
  switch (id) {
    case kIdCompare: StartRun(kRunCompare); return;
    case kIdSynchronise: StartRun(kRunSynchronise); return;
    case kIdDeleteCheck: StartRun(kRunDeleteCheck); return;
    case kIdIncrementalDelete: StartRun(kRunIncrementalDelete); return;
    case kIdListCompare: case kIdListSync:
      // A key press reaches here without the menu's enable rule: an empty list has no rows.
      if (!CommandState(id).enabled) return;
      StartRun(id == kIdListCompare ? kRunListCompare : kRunListSync);
      return;
    case kIdRunSelectedRows: RunSelectedRows(); return;
    case kIdMakeFoldersAndCopy: MakeFoldersAndCopy(); return;
    // Only sets the shared stop flag to 1 and returns; nothing here waits for the run to end.
    case kIdStop: g_bStop.store(1); return;
    case kIdShowActions: SetDisplayFilter(1); return;
    case kIdShowAll: SetDisplayFilter(0); return;
    case kIdSizeColumns: ToggleSizeColumns(!results_->SizeColumns()); return;
    case kIdFolderCheckBoxes: ToggleFolderCheckBoxes(); return;
    case kIdAclCopy:
      // Any nonzero value counts as on and becomes 0; 0 becomes 1.
      set_.form.acl_copy = set_.form.acl_copy != 0 ? 0 : 1;
      MarkModified();
      return;
    case kIdSortByName:
      // The name sort's mode depends on the FILE_NAME setting, through ColumnSortMode.
      SortBy(ColumnSortMode(ResultColumn::kName, app_.settings.FILE_NAME));
      return;
    case kIdSortByBaseTime: SortBy(kSortBaseTime); return;
    case kIdAllExtensions: filter_->SelectMode(FilterKind::kExtension, 0); return;
    case kIdExtensionsOnly: filter_->SelectMode(FilterKind::kExtension, 1); return;
    case kIdExtensionsExcept: filter_->SelectMode(FilterKind::kExtension, 2); return;
    case kIdFileNamesOnly: filter_->SelectMode(FilterKind::kFileName, 1); return;
    case kIdFileNamesExcept: filter_->SelectMode(FilterKind::kFileName, 2); return;
    case kIdFolderNamesOnly: filter_->SelectMode(FilterKind::kFolderName, 1); return;
    case kIdFolderNamesExcept: filter_->SelectMode(FilterKind::kFolderName, 2); return;
    case kIdAllTargets: filter_->AllTargets(); return;
    case kIdWithdrawAction: case kIdAllowAction: case kIdRemoveRows: EditRows(id); return;
    case kIdToolSettings: {
      CToolSet tools(app_.settings, app_.stores, this);
      tools.exec();
      return;
    }
    case kIdBackupSettings: OpenBackupSettings(); return;
    case kIdLogSettings: OpenLogSettings(); return;
    case kIdCsvExport: ExportCsv(); return;
    case kIdTool1: LaunchSelectedRows(kRowTool1); return;
    case kIdTool2: LaunchSelectedRows(kRowTool2); return;
    case kIdTool3: LaunchSelectedRows(kRowTool3); return;
    case kIdOpenAssociated: LaunchSelectedRows(kRowAssociated); return;
    case kIdArchiveAllWithFolders: case kIdArchiveAllNoFolders: case kIdArchiveSelected:
      CreateListArchives(id);
      return;
    default:
      // An id that is neither handled nor pending is ignored without a message.
      if (IsPendingCommand(id)) NotBuiltYet(id);
      return;
  }
}

void CKovaltView::NotBuiltYet(int command) {
  // The name comes back as UTF-8 bytes and is decoded before it fills %1.
  app_.Ask(Q(text::kNotBuiltYet).arg(QString::fromUtf8(PendingCommandName(command))),
           Q(text::kNotBuiltCaption), QuestionButtons::kOk, QuestionIcon::kInformation);
}

void CKovaltView::MakeFoldersAndCopy() {
  const QString question = Q(kMakeFoldersQuestion) + Q(kAreYouSure);
  if (AskUser(question, QString(), QuestionButtons::kOkCancel, QuestionIcon::kQuestion) !=
      Answer::kOk) {
    return;
  }
  // Whether the folder check boxes are on is passed along, so the check boxes can limit which
  // folders are made.
  const MakeFoldersResult made =
      MakeComparisonFolders(set_.doc.folders, set_.form.folder_check_boxes != 0);
  if (!made.ok) {
    AskUser(Q(made.message), QString(), QuestionButtons::kOk, QuestionIcon::kExclamation);
    return;
  }
  // The folders are already made at this point, so cancelling the synchronise question leaves them
  // in place.
  OnCommand(kIdSynchronise);  // asks its own question
}

void CKovaltView::OpenBackupSettings() {
  CCompSheet sheet(set_, app_.settings, app_.stores, this);
  // Cancel leaves the set unmodified and the form unchanged.
  if (sheet.exec() != QDialog::Accepted) return;
  // OK switches compressed backup on in the set.
  compressed_backup_->setChecked(set_.form.compressed_backup != 0);
  UpdateBackupSummary();
  MarkModified();
}

void CKovaltView::OpenLogSettings() {
  CLogFileSet dialog(set_, app_.settings, app_.stores, this);
  if (dialog.exec() != QDialog::Accepted) return;
  UpdateBackupSummary();
  MarkModified();
}

// Maps each item, in list order, to its document row. An item whose RowOf is empty is skipped:
// three items with no row behind item 1 give two entries.
std::vector<std::size_t> CKovaltView::ListedRows() const {
  std::vector<std::size_t> rows;
  const ResultListModel& list = results_->List();
  for (std::size_t item = 0; item < list.ItemCount(); ++item) {
    if (const auto row = list.RowOf(item)) rows.push_back(*row);
  }
  return rows;
}

void CKovaltView::ExportCsv() {
  // A run rewrites the rows under the worker; the list is only read between runs.
  if (run_active_) return;
  const std::vector<std::size_t> listed = ListedRows();
  // The listed rows keep the list's current order and filter, so the export holds what the list
  // shows.
  const CsvExportView view{set_.doc.folders, set_.doc.rows, listed, &front_end_, &g_bStop};
  ExportShownRowsAsCsv(this, view, app_.stores.Ini(), *app_.questioner);
}

void CKovaltView::LaunchSelectedRows(int action) {
  if (run_active_) return;
  // The launch folders are computed once and shared by every selected row.
  const auto& folders = RowLauncher::LaunchFolders(param_, set_);
  for (const std::size_t item : result_list_->SelectedItems()) {
    if (const auto row = results_->List().RowOf(item)) {
      launcher_->Launch(action, *row, set_.doc.rows, folders);
    }
  }
}

void CKovaltView::LaunchDoubleClicked() {
  if (run_active_) return;
  const auto& folders = RowLauncher::LaunchFolders(param_, set_);
  for (const std::size_t item : result_list_->SelectedItems()) {
    if (const auto row = results_->List().RowOf(item)) {
      launcher_->LaunchDoubleClick(*row, set_.doc.rows, folders);
    }
  }
}

void CKovaltView::SetDisplayFilter(int filter) {
  // A filter outside 0 to 3 is ignored without a message.
  if (run_active_ || filter < 0 || filter > 3) return;
  // A delete list allows only filters 0 and 1; for example, filter 2 on kListDelete returns
  // without changing anything.
  if (set_.form.list_kind == kListDelete && filter > 1) return;
  set_.form.display_filter = filter;
  display_radios_[filter]->setChecked(true);
  // The items are rebuilt from the rows through the new filter before the count is shown.
  results_->Refresh();
  result_list_->scrollToTop();  // the list is filled anew: it shows its first rows
  ShowVisibleCount();
  MarkModified();
}

void CKovaltView::OnColumnClicked(int position) {
  if (run_active_) return;
  // sort_ takes the shared second direction before Click, because Click may change it.
  sort_.second_direction = app_.sort_second_direction;
  const int mode = sort_.Click(position, results_->SizeColumns(), app_.settings.FILE_NAME);
  // A negative mode means the click does not sort. The application's direction then stays as it
  // was, and only sort_ keeps any change.
  if (mode < 0) return;
  app_.sort_second_direction = sort_.second_direction;
  SortBy(mode);
  result_list_->SetSortImage(sort_.sorted_column, sort_.second_direction);
}

void CKovaltView::SortBy(int mode) {
  if (run_active_) return;
  // The document's rows themselves are reordered, so Refresh must rebuild the items; without it,
  // the item-to-row mapping would point at the old order.
  SortDocumentRows(set_.doc, mode, app_.sort_second_direction);
  results_->Refresh();
  result_list_->scrollToTop();
  ShowVisibleCount();
}

void CKovaltView::ToggleSizeColumns(bool on) {
  if (run_active_) return;
  set_.form.size_column = on ? 1 : 0;
  size_shown_->setChecked(on);
  results_->SetSizeColumns(on);
  result_list_->SizeColumnsChanged(on);
  // The sorted column's position moved with the columns.
  sort_.sorted_column = -1;
  // -1 removes the sort image from every header.
  result_list_->SetSortImage(-1, false);
  MarkModified();
}

void CKovaltView::ToggleFolderCheckBoxes() {
  // The check boxes edit the entries' check members directly, so turning them off keeps
  // every check as the user left it.
  set_.form.folder_check_boxes = set_.form.folder_check_boxes != 0 ? 0 : 1;
  // The model is told after the set changes, so it reads the new setting.
  folder_model_->SetCheckBoxes(set_.form.folder_check_boxes != 0);
  MarkModified();
}

void CKovaltView::EditRows(int command) {
  // While a run works, the worker thread owns the rows, so edits are refused until it ends.
  if (run_active_) return;
  const auto items = result_list_->SelectedItems();
  if (items.empty()) return;
  if (command == kIdWithdrawAction) {
    results_->WithdrawActions(items);
  } else if (command == kIdAllowAction) {
    results_->AllowActions(items, set_.form.list_kind);
  } else {
    // RemoveRows may return the item to select next; when it returns nothing, the selection is
    // left as it is.
    const auto next = results_->RemoveRows(items);
    ShowVisibleCount();
    // The item is checked against the count after the removal: with five items, removing the last
    // two may return 3 while only 3 items remain, and then nothing is selected.
    if (next && static_cast<int>(*next) < results_->rowCount()) {
      result_list_->selectRow(static_cast<int>(*next));
    }
  }
  // The list is marked edited after every edit, since the counts the edits return are not checked
  // here.
  set_.form.list_edited = 1;
  MarkModified();
}

}  // namespace kovalt::gui
