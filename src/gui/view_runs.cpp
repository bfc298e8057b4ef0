// The form's runs: starting them through the core's run driver, showing their rows as the
// worker announces them, the end of a run and closing while one works.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/log/event_file.h"
#include "core/log/log_texts.h"
#include "core/param/run_flags.h"
#include "core/run/run_driver.h"
#include "gui/app_context.h"
#include "gui/filter_panel.h"
#include "gui/flist_ctrl.h"
#include "gui/kovalt_view.h"
#include "gui/qt_text.h"
#include "gui/result_table_model.h"
#include "gui/texts.h"

namespace kovalt::gui {
namespace {

// The status bar's colour code of a failure (the last pane on a red background).
constexpr int kArchiveFailureColour = 6;

// What a batch learns of a run that went its way: a run that could not connect a folder or
// was stopped ends the batch; one that left rows undone, or a folder or archive alone, lets
// the batch go on with the failure counted.
BatchRunOutcome BatchOutcomeOf(const RunResult& result) {
  switch (result.end) {
    case RunEnd::kConnectFailed:
    case RunEnd::kStopped:
      return BatchRunOutcome::kEndedEarly;
    case RunEnd::kGuarded:
      return BatchRunOutcome::kRowsFailed;
    case RunEnd::kDone:
      break;
  }
  return result.failed_rows > 0 || !result.archives_complete ? BatchRunOutcome::kRowsFailed
                                                             : BatchRunOutcome::kDone;
}

}  // namespace

bool CKovaltView::StartRun(int kind) { return StartWorker(kind, std::nullopt); }

std::shared_ptr<BatchRunEvent> CKovaltView::StartBatchRun(int kind, int confirm) {
  auto event = std::make_shared<BatchRunEvent>();
  if (kind == kRunFtpClose) {
    CloseFtpForBatch(confirm);
    event->Set(BatchRunOutcome::kDone);
    return event;
  }
  // A form whose run still works cannot take another one: the batch ends here.
  if (run_active_ || batch_event_) {
    event->Set(BatchRunOutcome::kEndedEarly);
    return event;
  }
  batch_event_ = event;
  batch_confirm_ = confirm;
  const bool started = StartWorker(kind, std::nullopt);
  batch_confirm_.reset();
  if (!started) EndBatchRun(BatchRunOutcome::kEndedEarly);
  return event;
}

void CKovaltView::EndBatchRun(BatchRunOutcome outcome) {
  if (!batch_event_) return;
  batch_event_->Set(outcome);
  batch_event_.reset();
}

void CKovaltView::CloseFtpForBatch(int /*confirm*/) {
  // The form holds no FTP connection of its own yet: the curl side is closed, which leaves
  // nothing to ask about.
  if (set_.doc.create_log != 0) {
    LogEvent(app_.Data().LogFolder(), {}, kFtpCloseLibcurlEvent, kFtpCloseReason);
  }
  if (app_.status) app_.status->ShowStatus(Q(text::kFtpClosed), 0);
}

void CKovaltView::RunSelectedRows() {
  if (run_active_) return;
  std::vector<std::size_t> items = result_list_->SelectedItems();
  if (items.empty()) return;
  StartWorker(kRunListSync, std::move(items));
}

bool CKovaltView::StartWorker(int kind, std::optional<std::vector<std::size_t>> selected_items) {
  if (run_active_ || g_bIdle.load() == 0) return false;
  const bool list_run = kind == kRunListCompare || kind == kRunListSync;
  const bool row_action = selected_items.has_value();
  const bool executing =
      kind == kRunSynchronise || kind == kRunIncrementalDelete || kind == kRunListSync;
  // A list-driven run works through the rows the list shows, in its order: taken before the
  // run mode takes the list over.
  std::vector<std::size_t> listed = list_run ? ListedRows() : std::vector<std::size_t>{};
  // From here the worker owns the rows: the list shows what it took before. A list-driven
  // run keeps showing the listed rows; a list compare rebuilds them at its end.
  results_->BeginRun(executing || list_run);
  param_.sort_second_direction = app_.sort_second_direction;
  RunStartResult result = run_.Prepare(kind, set_, app_.settings, app_.Data());
  if (batch_confirm_) {
    // A batch row without confirmation starts its run without the question, as bNoConfirm
    // does; the run's own questions follow the row alone.
    run_.SetConfirm(*batch_confirm_ != 0 && app_.settings.bNoConfirm == 0);
    param_.confirm = *batch_confirm_ != 0;
  }
  if (result == RunStartResult::kRefused) {
    front_end_.Ask(run_.RefusalText(), "", QuestionButtons::kOk, QuestionIcon::kStop);
  } else if (result == RunStartResult::kStarted) {
    if (list_run) run_.SetList(std::move(listed), std::move(selected_items));
    result = run_.Start(nullptr, [this] {
      QMetaObject::invokeMethod(this, [this] { OnWorkerFinished(); }, Qt::QueuedConnection);
    });
  }
  if (result != RunStartResult::kStarted) {
    results_->EndRun();
    results_->Refresh();
    if (result == RunStartResult::kNotStarted) ShowStatus(Q(text::kSystemError), 0);
    return false;
  }
  run_active_ = true;
  run_executing_ = executing;
  run_refreshed_ = false;
  // The row action leaves the form as it was: its rows change in place.
  if (!row_action) {
    SetListMode(set_.form.list_kind);
    // A list-driven run keeps the list's filter and order: the items it was given stay put.
    if (!list_run && app_.settings.RESETPOS != 0) {
      set_.form.display_filter = 0;
      display_radios_[0]->setChecked(true);
    }
    results_->SetActionHeader(executing ? Q(text::kColActionDone) : Q(text::kColAction));
    if (!list_run) {
      sort_.sorted_column = -1;
      result_list_->SetSortImage(-1, false);
    }
  }
  SetFormEnabled(false);
  return true;
}

void CKovaltView::SetListMode(int list_kind) {
  const bool deletion = list_kind == kListDelete;
  display_radios_[2]->setEnabled(!deletion);
  display_radios_[3]->setEnabled(!deletion);
  display_radios_[1]->setText(Q(deletion ? text::kFilterDeletions : text::kFilterActions));
  result_list_->SetListKind(list_kind);
}

void CKovaltView::SetFormEnabled(bool enabled) {
  if (!enabled) {
    // A disabled control hands the focus on along the window's focus chain, which runs into
    // the other settings windows and would make one of them the active document. The result
    // list stays enabled, so the focus waits there until the run ends.
    QWidget* focus = window()->focusWidget();
    focus_before_run_ = focus && isAncestorOf(focus) ? focus : nullptr;
    if (focus_before_run_) result_list_->setFocus(Qt::OtherFocusReason);
  }
  // The worker reads the folder entries' copies and the filter lists: they stay as they are.
  upper_panel_->setEnabled(enabled);
  list_bar_->setEnabled(enabled);
  if (!enabled) return;
  progress_->setEnabled(true);
  // The focus goes back where it was, unless the user has moved on to another window.
  QWidget* focus = window()->focusWidget();
  if (focus_before_run_ && focus_before_run_->isEnabled() && focus && isAncestorOf(focus)) {
    focus_before_run_->setFocus(Qt::OtherFocusReason);
  }
  focus_before_run_ = nullptr;
}

void CKovaltView::OnRunResult(std::size_t /*row_index*/, std::size_t pending_count) {
  if (pending_count == 0) return;
  const std::size_t row = pending_.At(pending_count - 1);
  if (row == SIZE_MAX) return;
  const auto item = results_->ShowRow(row);
  if (item && *item == results_->rowCount() - 1 && results_->rowCount() > 10) {
    result_list_->scrollTo(results_->index(*item, 0));
  }
}

void CKovaltView::OnRunEnd() {
  results_->EndRun();
  app_.sort_second_direction = param_.sort_second_direction;
  results_->Refresh();
  result_list_->scrollToTop();
  ShowVisibleCount();
  run_refreshed_ = true;
}

void CKovaltView::ShowVisibleCount() {
  visible_count_ = static_cast<int>(results_->rowCount());
  if (app_.status) app_.status->ShowStatus(Q(text::kProcessEnd), 0);
}

void CKovaltView::OnWorkerFinished() {
  // What the end-of-run archive step said (an archive not completed, a note) is logged and
  // shown here: the status text in the failure colour and a message.
  const RunResult run_result = run_.Finish();
  const std::vector<std::string>& archive_lines = run_result.archive_lines;
  run_active_ = false;
  if (results_->InRun()) {
    // No end message: a synchronise over listed rows changed them in place; a run that could
    // not connect a folder left the rows as they were.
    results_->EndRun();
    if (run_executing_) {
      results_->ItemsChanged(0, results_->rowCount() - 1);
    } else {
      results_->Refresh();
    }
  }
  run_executing_ = false;
  // The worker's own last status text follows its end message; the list's end has the word.
  if (run_refreshed_ && app_.status) app_.status->ShowStatus(Q(text::kProcessEnd), 0);
  if (!archive_lines.empty()) {
    std::string message;
    for (const std::string& line : archive_lines) {
      if (!message.empty()) message += '\n';
      message += line;
    }
    ShowStatus(Q(archive_lines.front()), kArchiveFailureColour);
    AskUser(Q(message), QString(), QuestionButtons::kOk, QuestionIcon::kExclamation);
  }
  SetFormEnabled(true);
  UpdateFolderButtons();
  EndBatchRun(BatchOutcomeOf(run_result));
  emit RunFinished();
  if (close_after_run_) emit CloseRequested();
}

bool CKovaltView::QueryClose() {
  if (!run_active_) return true;
  run_.RequestStop();
  close_after_run_ = true;
  return false;
}

Answer CKovaltView::AskUser(const QString& text, const QString& caption,
                            QuestionButtons buttons, QuestionIcon icon) {
  return app_.Ask(text, caption, buttons, icon);
}

void CKovaltView::ShowStatus(const QString& text, int colour) {
  if (app_.status) app_.status->ShowStatus(text, colour);
  if (set_.doc.create_log != 0 && colour >= 0 && colour <= 6) {
    LogEvent(app_.Data().LogFolder(), {}, "statusbar-msg:", U8(text));
  }
}

void CKovaltView::StatusProgress(int op, long long value) {
  if (app_.status) app_.status->StatusProgress(op, value);
}

void CKovaltView::SetProgress(int position) { progress_->setValue(position); }

void CKovaltView::ShowRunProgress(const RunProgressFigures& figures) {
  progress_->setValue(static_cast<int>(figures.percent));
}

}  // namespace kovalt::gui
