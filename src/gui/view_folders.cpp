// The form's folder list: adding, modifying, deleting and rotating entries, the choosers,
// in-place edits, the input history and the folder list's context menu.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "core/syncset/record_name.h"
#include "gui/app_context.h"
#include "gui/command_ids.h"
#include "gui/dialogs/folder_menu_actions.h"
#include "gui/folder_input.h"
#include "gui/folder_list_model.h"
#include "gui/folder_lst_view.h"
#include "gui/kovalt_view.h"
#include "gui/qt_text.h"
#include "gui/texts.h"

namespace kovalt::gui {

// Trims the combo box text and runs it through ClassifyFolderInput, keeping only the address part;
// every caller treats an empty result as nothing to do.
QString CKovaltView::ClassifiedInput() const {
  return Q(ClassifyFolderInput(U8(folder_input_->currentText().trimmed())).address);
}

// Puts text at the top of the drop-down history unless it is empty or already listed. Inserting
// the first item into an empty combo box makes it the current item and would replace what the user
// typed, so the typed text is put back.
void CKovaltView::RememberInput(const QString& text) {
  if (text.isEmpty() || folder_input_->findText(text) >= 0) return;
  const QString typed = folder_input_->currentText();
  folder_input_->insertItem(0, text);
  folder_input_->setCurrentText(typed);
}

void CKovaltView::AddFolder() {
  const QString address = ClassifiedInput();
  if (address.isEmpty() || run_active_) return;
  // Taken before the push_back, so only the first entry of an empty set can name it.
  const bool was_empty = set_.doc.folders.empty();
  set_.doc.folders.push_back(CChkString{true, 0, U8(address)});
  folder_model_->Reload();
  if (was_empty) {
    // A new set is named after its base folder.
    const QString name = Q(BuildRecordName(set_.doc.folders));
    // Only a form with no path yet takes the record name as its title; a saved form keeps its
    // title.
    if (path_.isEmpty() && !name.isEmpty()) SetTitle(name);
  }
  // The history keeps the raw typed text, not the classified address; the input is then cleared
  // for the next entry.
  RememberInput(folder_input_->currentText().trimmed());
  folder_input_->setCurrentText(QString());
  MarkModified();
}

// Every selected entry gets the same classified address. Indices past the end of the list are
// skipped.
void CKovaltView::ModifyFolders() {
  const QString address = ClassifiedInput();
  const auto items = folder_list_->SelectedItems();
  if (address.isEmpty() || items.empty() || run_active_) return;
  for (const int item : items) {
    if (item < static_cast<int>(set_.doc.folders.size())) {
      set_.doc.folders[static_cast<std::size_t>(item)].address = U8(address);
    }
  }
  folder_model_->Reload();
  RememberInput(folder_input_->currentText().trimmed());
  MarkModified();
}

void CKovaltView::DeleteFolder() {
  const int item = folder_list_->SelectedItem();
  if (item < 0 || item >= static_cast<int>(set_.doc.folders.size()) || run_active_) return;
  // The removed address goes into the history first, so it can be picked back from the drop-down.
  RememberInput(Q(set_.doc.folders[static_cast<std::size_t>(item)].address));
  set_.doc.folders.erase(set_.doc.folders.begin() + item);
  folder_model_->Reload();
  MarkModified();
}

// Moves the first entry to the end and drops entries with an empty address on the way. For
// example, [A, B, C] becomes [B, C, A], and [A, "", C] becomes [C, A].
void CKovaltView::RotateFolders() {
  if (set_.doc.folders.empty() || run_active_) return;
  std::vector<CChkString> rotated;
  for (std::size_t i = 1; i < set_.doc.folders.size(); ++i) {
    if (!set_.doc.folders[i].address.empty()) rotated.push_back(set_.doc.folders[i]);
  }
  if (!set_.doc.folders.front().address.empty()) rotated.push_back(set_.doc.folders.front());
  set_.doc.folders = std::move(rotated);
  folder_model_->Reload();
  MarkModified();
}

void CKovaltView::ChooseFolder() {
  // The dialog opens at whatever the input field holds.
  const QString chosen = QFileDialog::getExistingDirectory(this, Q(text::kChooseSyncFolder),
                                                           folder_input_->currentText());
  if (chosen.isEmpty()) return;
  // With a valid selection, the chosen directory replaces that entry's address and the old address
  // is remembered. Otherwise the path goes through the input field to AddFolder, which classifies
  // it and refuses during a run.
  const int item = folder_list_->SelectedItem();
  if (item >= 0 && item < static_cast<int>(set_.doc.folders.size())) {
    CChkString& entry = set_.doc.folders[static_cast<std::size_t>(item)];
    RememberInput(Q(entry.address));
    entry.address = ClassifyFolderInput(U8(chosen)).address;
    folder_model_->Reload();
    MarkModified();
    return;
  }
  folder_input_->setCurrentText(chosen);
  AddFolder();
}

void CKovaltView::ChooseArchive() {
  // Each filter text carries its own pattern in parentheses, which the dialog reads.
  const QString filters = Q(text::kLzhFilter) + QStringLiteral(";;") + Q(text::kZipFilter) +
                          QStringLiteral(";;") + Q(text::kCabFilter) + QStringLiteral(";;") +
                          Q(text::kAllFilter) + QStringLiteral(" (*)");
  const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(), filters);
  if (chosen.isEmpty()) return;
  // The chosen archive is added as a new entry, exactly as if its path had been typed.
  folder_input_->setCurrentText(chosen);
  AddFolder();
}

void CKovaltView::OnFolderClicked(int item) {
  if (item >= 0 && item < static_cast<int>(set_.doc.folders.size())) {
    // Copies the clicked entry's address into the input, so ModifyFolders can start from it.
    folder_input_->setCurrentText(Q(set_.doc.folders[static_cast<std::size_t>(item)].address));
  }
  UpdateFolderButtons();
}

void CKovaltView::OnAddressEdited(int item, const QString& text) {
  const auto classified = ClassifyFolderInput(U8(text.trimmed()));
  // An edit that classifies to an empty address leaves the entry unchanged.
  if (classified.address.empty() || item >= static_cast<int>(set_.doc.folders.size())) return;
  set_.doc.folders[static_cast<std::size_t>(item)].address = classified.address;
  folder_model_->Reload();
  MarkModified();
}

void CKovaltView::UpdateFolderButtons() {
  const bool selected = folder_list_->SelectedItem() >= 0;
  // Both buttons follow the same rule: enabled only with a selection and no run active.
  Button(1019)->setEnabled(selected && !run_active_);
  Button(1012)->setEnabled(selected && !run_active_);
}

void CKovaltView::OnFolderCommand(int command, int item) {
  if (item < 0 || item >= static_cast<int>(set_.doc.folders.size())) return;
  CChkString& entry = set_.doc.folders[static_cast<std::size_t>(item)];
  switch (command) {
    case kIdFolderRemove:
      // DeleteFolder acts on the selected row, so the menu's row is selected first.
      folder_list_->selectRow(item);
      DeleteFolder();
      break;
    case kIdFolderExplorer:
      FolderMenuActions(app_.settings, *app_.questioner).OpenInFileManager(entry.address);
      break;
    case kIdFolderFtpTool:
      // No FTP site profiles exist yet, so a profile address launches nothing.
      FolderMenuActions(app_.settings, *app_.questioner).LaunchFtpTool(entry.address);
      break;
    case kIdDriveUp:
    case kIdDriveDown:
      if (!IsDriveLetterAddress(entry.address)) break;
      // Only drive-letter addresses shift: +1 for up, -1 for down. An empty optional from
      // ShiftDriveLetter leaves the entry and the form untouched.
      if (const auto shifted = ShiftDriveLetter(entry.address, command == kIdDriveUp ? 1 : -1)) {
        entry.address = *shifted;
        folder_model_->Reload();
        folder_input_->setCurrentText(Q(entry.address));
        MarkModified();
      }
      break;
    default:
      // Any other command is handed to NotBuiltYet.
      NotBuiltYet(command);
      break;
  }
}

// An empty record name leaves both the path and the title as they were. Otherwise the path is
// rebuilt from the current path and the new name.
void CKovaltView::OnRecordName() {
  const std::string name = BuildRecordName(set_.doc.folders);
  if (name.empty()) return;
  path_ = Q(RecordPath(U8(path_), name));
  SetTitle(Q(name));
}

// Unlike AddFolder, the address is stored without classification, and neither the title nor the
// history is touched.
void CKovaltView::AppendFolderEntry(const QString& address) {
  if (address.isEmpty() || run_active_) return;
  set_.doc.folders.push_back(CChkString{true, 0, U8(address)});
  folder_model_->Reload();
  MarkModified();
}

}  // namespace kovalt::gui
