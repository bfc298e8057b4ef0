/*
 * Forwards a worker's run reports to its CKovaltView on the view's thread through OnUiThread. Ask,
 * SendRunResult and PostRunResult block the worker until the view has handled the call, while run
 * end, status, progress and run-progress figures are queued and the worker carries on. With a null
 * view every call does nothing, and Ask then returns kCancel.
 */
#include "gui/gui_front_end.h"

#include <QThread>

#include "gui/kovalt_view.h"
#include "gui/qt_text.h"

namespace kovalt::gui {
namespace {

// Runs work on the view's thread: at once when already there, else queued or blocking.
template <typename Work>
void OnUiThread(CKovaltView* view, Work work, bool wait) {
  if (!view) return;
  // On the view's thread the work runs directly; a blocking queued invocation from that thread
  // would wait on itself and never return.
  if (QThread::currentThread() == view->thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(view, std::move(work),
                            wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

}  // namespace

Answer GuiFrontEnd::Ask(std::string_view text, std::string_view caption, QuestionButtons buttons,
                        QuestionIcon icon) {
  Answer answer = Answer::kCancel;
  const QString q_text = Q(text);
  const QString q_caption = Q(caption);
  CKovaltView* view = view_;
  OnUiThread(
      view, [&] { answer = view->AskUser(q_text, q_caption, buttons, icon); }, true);
  return answer;
}

void GuiFrontEnd::SendRunResult(std::size_t row_index, std::size_t pending_count) {
  CKovaltView* view = view_;
  OnUiThread(
      view, [view, row_index, pending_count] { view->OnRunResult(row_index, pending_count); },
      true);
}

void GuiFrontEnd::PostRunResult(std::size_t row_index, std::size_t pending_count) {
  // Delegates to the blocking send, so a posted result also holds the worker until the row is
  // shown.
  SendRunResult(row_index, pending_count);
}

void GuiFrontEnd::PostRunEnd() {
  CKovaltView* view = view_;
  OnUiThread(view, [view] { view->OnRunEnd(); }, false);
}

void GuiFrontEnd::ShowStatus(std::string_view text, int colour) {
  CKovaltView* view = view_;
  // The text becomes a QString inside the capture, so the queued call does not refer to the
  // caller's string_view after this returns.
  OnUiThread(
      view, [view, t = Q(text), colour] { view->ShowStatus(t, colour); }, false);
}

void GuiFrontEnd::StatusProgress(int op, long long value) {
  CKovaltView* view = view_;
  OnUiThread(view, [view, op, value] { view->StatusProgress(op, value); }, false);
}

void GuiFrontEnd::SetProgress(int position) {
  CKovaltView* view = view_;
  OnUiThread(view, [view, position] { view->SetProgress(position); }, false);
}

void GuiFrontEnd::ShowRunProgress(const RunProgressFigures& figures) {
  CKovaltView* view = view_;
  OnUiThread(view, [view, figures] { view->ShowRunProgress(figures); }, false);
}

}  // namespace kovalt::gui
