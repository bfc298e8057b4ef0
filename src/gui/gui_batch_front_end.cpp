/*
 * Carries out the batch runner's window steps for the desktop program. Each override except
 * LogEvent wraps its work in OnUi. OnUi runs the work at once on the dialog's thread; from any
 * other thread it queues the work there and blocks the runner on the shared Gate until the work
 * stores its value or Close sets closing. OpenSettings records the set it found or opened in
 * current_, and StartRun and WriteCsv act on that set, so a settings row has to come before them.
 * LogEvent writes straight from the caller's thread.
 */
#include "gui/gui_batch_front_end.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>

#include "core/log/csv_export.h"
#include "core/log/event_file.h"
#include "core/param/run_flags.h"
#include "gui/app_context.h"
#include "gui/child_frame.h"
#include "gui/command_line.h"
#include "gui/kovalt_view.h"
#include "gui/main_frame.h"
#include "gui/multi_set.h"
#include "gui/qt_text.h"

namespace kovalt::gui {
namespace {

// Prefix given to every event line this front end writes.
constexpr std::string_view kEventPrefix = "CMultiSet: ";

// The open settings window of title, for a row made from a window whose set has no file.
CKovaltView* ViewTitled(CMainFrame& frame, const QString& title) {
  // Only windows without a file path are matched, and the first one with an equal title is
  // returned; nullptr when none matches.
  for (CKovaltView* view : frame.Views()) {
    if (view->Path().isEmpty() && view->Title() == title) return view;
  }
  return nullptr;
}

void Activate(CMainFrame& frame, CKovaltView* view) {
  // Walks every MDI child and makes the one holding view active; nothing changes when view sits in
  // no child.
  for (QMdiSubWindow* window : frame.Mdi()->subWindowList()) {
    auto* child = qobject_cast<CChildFrame*>(window);
    if (child && child->View() == view) frame.Mdi()->setActiveSubWindow(child);
  }
}

}  // namespace

GuiBatchFrontEnd::GuiBatchFrontEnd(CMultiSet& dialog, CMainFrame& frame, AppContext& app,
                                   std::optional<std::filesystem::path> log_folder)
    : dialog_(dialog), frame_(frame), app_(app), log_folder_(std::move(log_folder)) {}

void GuiBatchFrontEnd::Close() {
  {
    // closing is set under the mutex so a runner testing it in the wait predicate cannot miss the
    // change between its test and its sleep; notify_all then wakes any waiting OnUi call, which
    // returns its fallback.
    std::lock_guard lock(gate_->mutex);
    gate_->closing = true;
  }
  gate_->cv.notify_all();
}

template <typename R, typename Work>
R GuiBatchFrontEnd::OnUi(Work work, R fallback) {
  // On the dialog's own thread the work runs at once: queuing it and then waiting would block the
  // very thread that has to run it.
  if (QThread::currentThread() == dialog_.thread()) return work();
  struct Slot {
    bool done = false;
    R value;
  };
  // The slot and gate are shared pointers captured by value, so the queued lambda still has valid
  // storage if the waiting call has already returned.
  auto slot = std::make_shared<Slot>();
  // Slot starts at fallback, so R has to be default-constructible and copyable.
  slot->value = fallback;
  auto gate = gate_;
  // The work runs only while the runner still waits for it: closing is set on the UI
  // thread, so a call queued before it finds it set and leaves the windows alone.
  QMetaObject::invokeMethod(
      &dialog_,
      [gate, slot, work]() mutable {
        if (gate->closing) return;
        R value = work();
        {
          std::lock_guard lock(gate->mutex);
          slot->value = std::move(value);
          slot->done = true;
        }
        gate->cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(gate->mutex);
  // Wakes when the work has stored its value or Close has run; if both hold, the stored value is
  // returned.
  gate->cv.wait(lock, [&] { return slot->done || gate->closing; });
  return slot->done ? slot->value : fallback;
}

bool GuiBatchFrontEnd::OpenSettings(std::size_t /*index*/, const BatchRow& row) {
  return OnUi(
      [this, &row] {
        const QString path = Q(row.path);
        CKovaltView* view = nullptr;
        // Three cases: no path finds an already open window by the row's name and brings it
        // forward; a path that is not a kvs file is opened as a document; a kvs path leaves view
        // null and the row fails.
        if (path.isEmpty()) {
          view = ViewTitled(frame_, Q(row.name));
          if (view) Activate(frame_, view);
        } else if (!HasExtension(row.path, "kvs")) {
          // A batch file in a settings row would replace the batch that is running.
          view = frame_.OpenDocument(path, false);
        }
        // Written even on failure, so a failed settings row clears the set that StartRun and
        // WriteCsv would use; as a QPointer it also turns null if that window closes.
        current_ = view;
        return view != nullptr;
      },
      false);
}

std::shared_ptr<BatchRunEvent> GuiBatchFrontEnd::StartRun(std::size_t /*index*/,
                                                          const BatchRow& row) {
  return OnUi(
      [this, &row]() -> std::shared_ptr<BatchRunEvent> {
        CKovaltView* view = current_.data();
        // No set from the previous settings row, or its window has closed: the runner gets a null
        // event.
        if (!view) return nullptr;
        Activate(frame_, view);
        return view->StartBatchRun(row.kind, row.confirm);
      },
      std::shared_ptr<BatchRunEvent>());
}

bool GuiBatchFrontEnd::WriteCsv(std::size_t /*index*/, const BatchRow& row) {
  return OnUi(
      [this, &row] {
        CKovaltView* view = current_.data();
        // A set whose run is still working is not exported, and the row fails.
        if (!view || view->RunActive()) return false;
        Activate(frame_, view);
        const SyncSet& set = view->Set();
        const CsvExportView export_view{set.doc.folders, set.doc.rows, {}, nullptr, &g_bStop};
        // Plain string concatenation with no separator added: path "/out/" and name "a.csv" give
        // "/out/a.csv", while "/out" would give "/outa.csv".
        const std::filesystem::path path(row.path + row.name);
        const CsvExportOutcome outcome =
            ExportCsv(export_view, CsvOrder::kAllRows, path, app_.stores.Ini());
        // Only a failed write is reported and counted as failure; every other status returns true.
        if (outcome.status == CsvExportStatus::kWriteFailed) {
          app_.Ask(Q(kCsvWriteFailedText) + Q(path.string()), QString(), QuestionButtons::kOk,
                   QuestionIcon::kExclamation);
          return false;
        }
        return true;
      },
      false);
}

void GuiBatchFrontEnd::SelectRow(std::size_t index) {
  // The bool result only satisfies OnUi; the runner still waits until the dialog has selected the
  // row.
  OnUi(
      [this, index] {
        dialog_.SelectRow(index);
        return true;
      },
      false);
}

void GuiBatchFrontEnd::ShowStatus(std::string_view text) {
  OnUi(
      [this, t = Q(text)] {
        // The second argument, true here and false in ShowStatusLine, is the only difference
        // between the two status calls.
        dialog_.ShowStatusText(t, true);
        return true;
      },
      false);
}

void GuiBatchFrontEnd::ShowStatusLine(std::string_view text) {
  OnUi(
      [this, t = Q(text)] {
        dialog_.ShowStatusText(t, false);
        return true;
      },
      false);
}

void GuiBatchFrontEnd::ClearStatus() {
  OnUi(
      [this] {
        dialog_.ClearStatus();
        return true;
      },
      false);
}

void GuiBatchFrontEnd::ShowMessage(std::string_view text, std::string_view caption) {
  OnUi(
      [this, t = Q(text), c = Q(caption)] {
        app_.Ask(t, c, QuestionButtons::kOk, QuestionIcon::kStop);
        return true;
      },
      false);
}

bool GuiBatchFrontEnd::Ask(std::string_view text, std::string_view caption) {
  return OnUi(
      [this, t = Q(text), c = Q(caption)] {
        const Answer answer = app_.Ask(t, c, QuestionButtons::kYesNo, QuestionIcon::kQuestion);
        // Yes or Ok count as consent; No, any other answer, or a front end already closed give
        // false.
        return answer == Answer::kYes || answer == Answer::kOk;
      },
      false);
}

// Does not go through OnUi, so it still writes after Close; without a log folder it does nothing.
void GuiBatchFrontEnd::LogEvent(std::string_view text) {
  // Event lines open and close their file per line: written from the runner's thread.
  if (log_folder_) kovalt::LogEvent(*log_folder_, {}, kEventPrefix, text);
}

}  // namespace kovalt::gui
