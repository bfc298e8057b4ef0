/*
 * Carries out the batch runner's requests for the command-line program. OpenSettings loads a row's
 * settings file into set_. StartRun runs a row on that set and keeps the resulting list in lists_
 * under the row's index. WriteCsv exports the rows of the last opened set. Status text and
 * messages go to err_, and printed lists go to out_. Each method that writes first ends any status
 * line ShowStatusLine left open, so its own output starts on a fresh line. StartRun and WriteCsv
 * need a settings row to have opened first; otherwise they return null or refuse.
 */
#include "cli/batch_front_end.h"

#include <unistd.h>

#include <string>

#include "cli/list_output.h"
#include "cli/run_session.h"
#include "cli/set_source.h"
#include "cli/terminal_text.h"
#include "core/batch/batch_row.h"
#include "core/batch/batch_run_event.h"
#include "core/log/csv_export.h"
#include "core/param/run_flags.h"

namespace kovalt::cli {
namespace {

// What the desktop program shows once a batch row has closed the FTP connections of its set.
// A set's connections here last only as long as its run, so there is never one left to close.
constexpr std::string_view kFtpClosedText = "FTP closed";

// A finished run with any failed rows or unread places counts as failed rows: failed_rows 0 with
// unread_places 2 gives kRowsFailed. Refused, not started, connect failed and stopped ends leave
// the switch and give kEndedEarly.
BatchRunOutcome OutcomeOf(const RunReport& report) {
  switch (report.end) {
    case RunEnd::kDone:
      return report.failed_rows > 0 || report.unread_places > 0 ? BatchRunOutcome::kRowsFailed
                                                                : BatchRunOutcome::kDone;
    case RunEnd::kGuarded:
      return BatchRunOutcome::kRowsFailed;  // the run went through, leaving a folder alone
    case RunEnd::kRefused:
    case RunEnd::kNotStarted:
    case RunEnd::kConnectFailed:
    case RunEnd::kStopped:
      break;
  }
  return BatchRunOutcome::kEndedEarly;
}

// True when the run got as far as making its list.
bool MadeAList(RunEnd end) {
  // kStopped counts, so a stopped run still stores its list in lists_.
  return end == RunEnd::kDone || end == RunEnd::kGuarded || end == RunEnd::kStopped;
}

// The index counts from 0 but is shown counting from 1: index 0 prints as "row 1 (KIND name)".
std::string RowName(std::size_t index, const BatchRow& row) {
  return "row " + std::to_string(index + 1) + " (" + std::string(BatchKindText(row.kind)) +
         " " + row.name + ")";
}

}  // namespace

CliBatchFrontEnd::CliBatchFrontEnd(const std::vector<BatchRow>& rows, const CliEnvironment& env,
                                   FrontEndMode mode, bool print_lists, std::ostream& out,
                                   std::ostream& err)
    : rows_(rows),
      env_(env),
      print_lists_(print_lists),
      status_line_in_place_(::isatty(STDERR_FILENO) == 1),
      out_(out),
      err_(err),
      terminal_(mode, err) {}

bool CliBatchFrontEnd::OpenSettings(std::size_t index, const BatchRow& row) {
  EndStatusLine();
  // On this and the open failure below, set_ keeps the set of an earlier settings row, so later
  // rows run on that set.
  if (row.path.empty()) {
    err_ << "kovalt-cli: " << TerminalText(RowName(index, row))
         << ": names no settings file\n";
    return false;
  }
  SetSource source = OpenSetFile(row.path, env_);
  if (!source.set) {
    err_ << "kovalt-cli: " << TerminalText(RowName(index, row)) << ": "
         << TerminalText(source.error) << '\n';
    return false;
  }
  set_ = std::move(source.set);
  return true;
}

std::shared_ptr<BatchRunEvent> CliBatchFrontEnd::StartRun(std::size_t index,
                                                          const BatchRow& row) {
  EndStatusLine();
  // Without any opened set there is no event, not even for an FTP close row.
  if (!set_) return nullptr;
  auto event = std::make_shared<BatchRunEvent>();
  // FTP close rows run nothing: they show their text and report done at once.
  if (row.kind == kBatchFtpClose) {
    ShowStatus(kFtpClosedText);
    event->Set(BatchRunOutcome::kDone);
    return event;
  }
  SyncSet& set = *set_;
  const RunReport report = RunBatchRow(row.kind, row.confirm != 0, set, env_, terminal_, err_);
  // A run that did not finish reports its message. A finished one reports only its count of failed
  // rows; unread places alone print nothing here.
  if (report.end != RunEnd::kDone) {
    err_ << "kovalt-cli: " << TerminalText(RowName(index, row)) << ": " << report.message
         << '\n';
  } else if (report.failed_rows > 0) {
    err_ << "kovalt-cli: " << TerminalText(RowName(index, row)) << ": " << report.failed_rows
         << " rows failed or were skipped\n";
  }
  if (MadeAList(report.end)) {
    const std::vector<std::size_t> shown = ShownRows(set);
    // operator[] creates the row's entry the first time the index is seen.
    BatchRowList& list = lists_[index];
    list.folders = set.doc.folders;
    list.list_kind = set.form.list_kind;
    // Only the shown rows are copied, in the order ShownRows gives.
    for (const std::size_t row_index : shown) list.rows.push_back(set.doc.rows[row_index]);
    if (print_lists_) {
      out_ << "== " << TerminalText(RowName(index, row)) << '\n';
      WriteList(out_, set, shown, {false, false, env_.settings.SIZE_MODE});
      out_ << std::flush;
    }
  }
  event->Set(OutcomeOf(report));
  return event;
}

bool CliBatchFrontEnd::WriteCsv(std::size_t index, const BatchRow& row) {
  EndStatusLine();
  if (!set_) {
    err_ << "kovalt-cli: " << TerminalText(RowName(index, row))
         << ": no settings row came before it, so there is no list to write\n";
    return false;
  }
  // The row's name is appended to its path with no separator added.
  const std::string path = row.path + row.name;
  const std::vector<std::size_t> all;  // every row, in stored order
  const CsvExportView view{set_->doc.folders, set_->doc.rows, all, &terminal_, &g_bStop};
  const CsvExportOutcome outcome = ExportCsv(view, CsvOrder::kAllRows, path, env_.stores.Ini());
  terminal_.EndRun();
  switch (outcome.status) {
    case CsvExportStatus::kNothingToWrite:
      err_ << "kovalt-cli: the list has no rows: " << TerminalText(path) << " was not written\n";
      // An empty list is reported but counts as success, so the batch goes on; only a write
      // failure returns false.
      return true;
    case CsvExportStatus::kWriteFailed:
      err_ << "kovalt-cli: " << TerminalText(path)
           << ": cannot be written: " << outcome.error.message() << '\n';
      return false;
    case CsvExportStatus::kWritten:
      break;
  }
  err_ << "kovalt-cli: " << outcome.rows_written << " rows written to " << TerminalText(path)
       << '\n';
  // An export that was stopped through g_bStop returns false even though its rows were written.
  return !outcome.stopped;
}

void CliBatchFrontEnd::SelectRow(std::size_t index) {
  EndStatusLine();
  // An index past the batch's rows prints nothing.
  if (index >= rows_.size()) return;
  err_ << "kovalt-cli: " << TerminalText(RowName(index, rows_[index])) << '\n';
}

void CliBatchFrontEnd::ShowStatus(std::string_view text) {
  EndStatusLine();
  err_ << "kovalt-cli: " << TerminalText(text) << '\n' << std::flush;
}

void CliBatchFrontEnd::ShowStatusLine(std::string_view text) {
  if (!status_line_in_place_) {
    ShowStatus(text);
    return;
  }
  // "\r\x1b[K" returns to the start of the line and clears it, so each text overwrites the last.
  // No newline is written, so line_open_ tells EndStatusLine to add one.
  err_ << "\r\x1b[K" << "kovalt-cli: " << TerminalText(text, false) << std::flush;
  line_open_ = true;
}

void CliBatchFrontEnd::ClearStatus() { EndStatusLine(); }

void CliBatchFrontEnd::ShowMessage(std::string_view text, std::string_view caption) {
  EndStatusLine();
  err_ << "kovalt-cli: ";
  if (!caption.empty()) err_ << TerminalText(caption) << ": ";
  err_ << TerminalText(text) << '\n' << std::flush;
}

bool CliBatchFrontEnd::Ask(std::string_view text, std::string_view caption) {
  EndStatusLine();
  const Answer answer =
      terminal_.Ask(text, caption, QuestionButtons::kYesNo, QuestionIcon::kQuestion);
  // Either Yes or Ok counts as agreement; every other answer is a no.
  return answer == Answer::kYes || answer == Answer::kOk;
}

void CliBatchFrontEnd::EndStatusLine() {
  if (!line_open_) return;
  err_ << '\n';
  line_open_ = false;
}

}  // namespace kovalt::cli
