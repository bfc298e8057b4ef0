// CKovaltView: the main form (dialog 101) of one sync set. It edits the folder list, the name
// filters and the options, starts and stops runs, shows their progress and result list, and
// offers the list commands. It holds the document (the sync set, its path and modified flag).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/batch/batch_run_event.h"
#include "core/param/sync_param.h"
#include "core/run/run_driver.h"
#include "core/syncset/result_sort.h"
#include "core/syncset/sync_set.h"
#include "gui/gui_front_end.h"
#include "gui/row_images.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kovalt::gui {

class AppContext;
class CFlistCtrl;
class RowLauncher;
class CFolderLstView;
class FilterPanel;
class FolderListModel;
class ResultTableModel;
class SplitterGrip;

// What a command shows in the menus right now.
struct CommandUi {
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};

class CKovaltView : public QWidget {
  Q_OBJECT

 public:
  // Shows set; show_saved_rows shows the result list the settings file brought.
  CKovaltView(AppContext& app, SyncSet set, bool show_saved_rows, QWidget* parent);
  ~CKovaltView() override;

  // --- the document
  SyncSet& Set() { return set_; }
  const SyncSet& Set() const { return set_; }
  const QString& Path() const { return path_; }
  void SetPath(const QString& path);
  const QString& Title() const { return title_; }
  void SetTitle(const QString& title);
  bool Modified() const { return modified_; }
  void SetModified(bool modified);
  // Writes the settings file to path, asking first whether an edited list is kept. Returns
  // false (after telling the user) when it cannot be written.
  bool SaveTo(const QString& path);

  // --- commands of the form (menu 129)
  bool HandlesCommand(int id) const;
  void OnCommand(int id);
  CommandUi CommandState(int id) const;

  // --- runs
  // Starts a run of kind 0 to 5 as its command does; returns true when the worker started.
  bool StartRun(int kind);
  // The row action (32843): a list synchronise of the selected rows only, without a question
  // and without changing the form.
  void RunSelectedRows();
  // A run for a batch row: kind 0 to 5, or 12 to close the FTP connections; confirm 0 asks
  // nothing. Returns the event the run's end sets with its outcome, whatever ended it (set at
  // once for a run that did not start).
  std::shared_ptr<BatchRunEvent> StartBatchRun(int kind, int confirm);
  // True from the start of this form's run until its worker has returned.
  bool RunActive() const { return run_active_; }
  // Returns true when the form may close; a working run is asked to stop and the form closes
  // once it has ended.
  bool QueryClose();

  // Command 32854: the document's title and path from the folder list.
  void OnRecordName();

  // --- message 0x47A: appends an address as a new checked folder entry.
  void AppendFolderEntry(const QString& address);

  // Shows what the environment sheet changed in the global settings (the size mode).
  void ApplyGlobalSettings();

  // Texts of the status bar's panes 1, 2 and 4.
  QString PaneText(int pane) const;

  // --- called on the UI thread for the run's worker (GuiFrontEnd)
  Answer AskUser(const QString& text, const QString& caption, QuestionButtons buttons,
                 QuestionIcon icon);
  void OnRunResult(std::size_t row_index, std::size_t pending_count);
  void OnRunEnd();
  void ShowStatus(const QString& text, int colour);
  void StatusProgress(int op, long long value);
  void SetProgress(int position);
  // The progress bar follows the run's percentage, which only grows during a run.
  void ShowRunProgress(const RunProgressFigures& figures);

  // --- parts of the form (the tests drive them as a user would)
  QComboBox* FolderInput() const { return folder_input_; }
  CFolderLstView* FolderList() const { return folder_list_; }
  CFlistCtrl* ResultList() const { return result_list_; }
  ResultTableModel* Results() const { return results_; }
  FilterPanel* Filter() const { return filter_; }
  QPushButton* Button(int control) const;
  QRadioButton* DisplayFilterRadio(int filter) const { return display_radios_[filter]; }
  QProgressBar* Progress() const { return progress_; }
  int VisibleCount() const { return visible_count_; }

 signals:
  void TitleChanged();
  void ModifiedChanged(bool modified);
  // The form's run has ended (its worker returned); close requests wait for it.
  void RunFinished();
  // The form asks its frame to close it (after a stop requested by a close).
  void CloseRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Focus { kNone, kFolderInput, kSetCombo, kFilterInput };

  void BuildForm();
  QGroupBox* BuildFolderGroup();
  QGroupBox* BuildOptionGroup();
  QWidget* BuildListBar();
  void PullIntoForm(bool show_saved_rows);
  void PushFromForm();
  void MarkModified() { SetModified(true); }
  void UpdateBackupSummary();

  // Folder list (view_folders.cpp).
  void AddFolder();
  void ModifyFolders();
  void DeleteFolder();
  void RotateFolders();
  void ChooseFolder();
  void ChooseArchive();
  void OnFolderClicked(int item);
  void OnAddressEdited(int item, const QString& text);
  void OnFolderCommand(int command, int item);
  void RememberInput(const QString& text);
  void UpdateFolderButtons();
  QString ClassifiedInput() const;

  // Runs (view_runs.cpp).
  // Starts the worker of kind; selected_items, when set, makes a list synchronise the row
  // action on those list items.
  bool StartWorker(int kind, std::optional<std::vector<std::size_t>> selected_items);
  void SetListMode(int list_kind);
  void OnWorkerFinished();
  // Sets the event of a batch run (when one waits) with outcome and lets it go.
  void EndBatchRun(BatchRunOutcome outcome);
  void CloseFtpForBatch(int confirm);
  void SetFormEnabled(bool enabled);
  void ShowVisibleCount();

  // List commands (view_commands.cpp).
  void SetDisplayFilter(int filter);
  void OnColumnClicked(int position);
  void SortBy(int mode);
  void ToggleSizeColumns(bool on);
  void ToggleFolderCheckBoxes();
  void EditRows(int command);
  void NotBuiltYet(int command);
  void MakeFoldersAndCopy();
  void OnAddPressed();
  void OpenBackupSettings();
  void OpenLogSettings();
  void ExportCsv();
  void LaunchSelectedRows(int action);
  void LaunchDoubleClicked();
  std::vector<std::size_t> ListedRows() const;

  // Create-archive commands (view_archives.cpp).
  void CreateListArchives(int command);

  AppContext& app_;
  SyncSet set_;
  QString path_;
  QString title_;
  bool modified_ = false;
  ImageStrips images_;

  // Run state.
  CSyncParam param_;
  PendingRows pending_;
  GuiFrontEnd front_end_{this};
  RunDriver run_{param_};  // the run's start, worker, archive objects and result
  bool run_active_ = false;
  bool run_executing_ = false;
  bool close_after_run_ = false;
  std::optional<int> batch_confirm_;  // the confirm value of a batch row while its run starts
  std::shared_ptr<BatchRunEvent> batch_event_;  // set when the batch row's run ends
  bool run_refreshed_ = false;  // the run's end message rebuilt the list
  int visible_count_ = -1;  // -1 until the list was first refreshed
  ResultSortState sort_;
  std::unique_ptr<RowLauncher> launcher_;  // keeps the last launch's extracted files

  // Controls.
  Focus last_focus_ = Focus::kNone;
  QComboBox* folder_input_ = nullptr;
  FolderListModel* folder_model_ = nullptr;
  CFolderLstView* folder_list_ = nullptr;
  QCheckBox* include_subfolders_ = nullptr;
  QProgressBar* progress_ = nullptr;
  FilterPanel* filter_ = nullptr;
  QCheckBox* duplicate_copy_ = nullptr;
  QCheckBox* subfolder_op_ = nullptr;
  QCheckBox* attribute_op_ = nullptr;
  SplitterGrip* grip_ = nullptr;
  QRadioButton* display_radios_[4] = {};
  QGroupBox* column_box_ = nullptr;
  QCheckBox* size_shown_ = nullptr;
  QPushButton* fit_ = nullptr;
  QCheckBox* compressed_backup_ = nullptr;
  QLineEdit* backup_summary_ = nullptr;
  ResultTableModel* results_ = nullptr;
  CFlistCtrl* result_list_ = nullptr;
  std::vector<QPushButton*> buttons_;
  QWidget* upper_panel_ = nullptr;
  QWidget* list_bar_ = nullptr;
  QPointer<QWidget> focus_before_run_;  // the control that had the focus when a run started
  int folder_list_height_ = 0;  // the folder list's design height
};

}  // namespace kovalt::gui
