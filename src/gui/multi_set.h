// CMultiSet: the modeless batch dialog (dialog 163, menu 177). It edits the rows of a batch
// file, loads and saves them, and runs them one after the other with the batch runner,
// showing the runner's status texts in its status line and status log.
#pragma once

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

#include "core/batch/batch.h"
#include "core/batch/batch_runner.h"

class QAction;
class QLabel;
class QListWidget;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QTableWidgetItem;

namespace kovalt::gui {

class AppContext;
class BatchLauncher;
class CBmpMenu;
class CMainFrame;
class CMlListCtrl;
class GuiBatchFrontEnd;

class CMultiSet : public QDialog {
  Q_OBJECT

 public:
  CMultiSet(AppContext& app, CMainFrame& frame);
  // Stops a batch still going; a connection a connect row brought up is hung up.
  ~CMultiSet() override;

  // Carries out a command of the buttons and menu 177 (and of the row context menu).
  void OnCommand(int id);

  // Clears the rows and reads the batch file at path into them; the file becomes the batch's
  // name even when it cannot be read.
  void LoadFile(const QString& path);
  // Writes the rows to path; true when written (the batch is then no longer modified).
  bool WriteFile(const QString& path);

  // Starts the batch runner over the rows; false when it runs already or could not start.
  bool StartBatch();
  // Asks a running batch to stop.
  void StopBatch();
  bool BatchRunning() const;
  // How the last batch ended, once it has.
  std::optional<BatchEnd> LastEnd() const;

  // The file dialogs of the open, save-as and insert commands, replaceable for tests: called
  // with the command number, returns the chosen path or an empty text for Cancel.
  void SetPathChooser(std::function<QString(int command)> chooser) {
    chooser_ = std::move(chooser);
  }

  // The row context menu for the first selected row, not yet shown; null when the row offers
  // none. Its items carry out their command when triggered.
  CBmpMenu* BuildRowMenu();

  // --- the runner's steps on the UI thread (GuiBatchFrontEnd)
  void SelectRow(std::size_t index);
  // Shows text in the status line, and adds it to the status log when logged.
  void ShowStatusText(const QString& text, bool logged);
  void ClearStatus();

  // --- state and parts, as a user sees them
  const Batch& Rows() const { return batch_; }
  const QString& FileName() const { return file_name_; }
  int PauseMilliseconds() const { return pause_ms_; }
  bool Compact() const { return compact_; }
  CMlListCtrl* List() const { return list_; }
  QLabel* StatusLine() const { return status_line_; }
  QListWidget* StatusLog() const { return status_log_; }
  QPushButton* Button(int id) const { return buttons_.value(id, nullptr); }
  QAction* Action(int id) const { return actions_.value(id, nullptr); }
  QMenuBar* Menu() const { return menu_bar_; }

 signals:
  // The batch runner has finished (on the UI thread).
  void BatchFinished();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenu();
  QWidget* BuildButtons();
  QPushButton* AddButton(int id, const QString& text);
  QAction* AddAction(QMenu* menu, int id, std::string_view text);

  void FillList();
  void FillRow(std::size_t row);
  void AfterEdit(const std::vector<std::size_t>& select);
  void AppendedRow(std::size_t row);
  void UpdateModifiedMark();
  void UpdateRunState();
  void ApplyLayout();
  // Shows the status line (0) or the status log (1).
  void ShowStatusPage(int page);
  QString ChoosePath(int command);

  void OpenBatchFile();
  bool Save();
  bool SaveAs();
  void InsertSettings();
  void ImportOpenSettings();
  void OpenSelectedSettings();
  void AddConnectRow();
  void AddCsvRow();
  void SetPause();
  void DeleteSelected();
  void MoveSelected(bool up);
  void OnItemChanged(QTableWidgetItem* item);
  void ShowRowMenu(const QPoint& global_position);
  void OnRowMenuItem(int id);
  void OnBatchEnded();

  AppContext& app_;
  CMainFrame& frame_;
  Batch batch_;
  QString file_name_;
  int pause_ms_ = 1000;
  bool compact_ = false;
  bool filling_ = false;
  std::function<QString(int)> chooser_;

  std::unique_ptr<BatchLauncher> launcher_;
  std::unique_ptr<GuiBatchFrontEnd> front_end_;  // of the running (or last) batch

  QMenuBar* menu_bar_ = nullptr;
  QWidget* name_row_ = nullptr;
  QLabel* file_label_ = nullptr;
  CMlListCtrl* list_ = nullptr;
  QWidget* button_panel_ = nullptr;
  QStackedWidget* status_stack_ = nullptr;
  QLabel* status_line_ = nullptr;
  QListWidget* status_log_ = nullptr;
  QMap<int, QPushButton*> buttons_;
  QMap<int, QAction*> actions_;
};

}  // namespace kovalt::gui
