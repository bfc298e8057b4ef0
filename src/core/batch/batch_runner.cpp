/*
 * Runs a batch's rows in order on a worker thread. Start resets the shared results and launches
 * Run. Run calls RunRow for each row, which sorts the kind into an Action, logs it and hands off
 * to the step for that kind. Each result is stored under mutex_, so End, RowsFailed and RowResults
 * can read from another thread. A row that ends early or is stopped ends the loop, and the sleeper
 * pauses between rows. The front end opens files, starts runs, writes CSV and shows texts, while
 * the dialer, sleeper and shutdown command do the rest.
 */
#include "core/batch/batch_runner.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <system_error>

#include "core/batch/batch_dialer.h"
#include "core/batch/batch_front_end.h"
#include "core/batch/batch_number.h"
#include "core/batch/batch_run_event.h"
#include "core/batch/batch_runner_texts.h"
#include "core/batch/batch_sleeper.h"
#include "core/batch/batch_texts.h"
#include "core/batch/shutdown_command.h"

namespace kovalt {
namespace {

using namespace std::chrono_literals;

// What a row does, numbered as the event log shows it.
enum class Action {
  kEnd = 0,       // the settings file could not be opened: the batch ends
  kRun = 1,       // start the run of the current set
  kDialUp = 2,    // connect or disconnect
  kCsv = 3,       // write the current set's result list
  kTimed = 4,     // wait or shut down
  kInvalid = -1,  // a kind no row is made with
};

// Kinds are unsigned, so this holds for 0 to 5 and nothing else.
bool IsRunKind(std::uint16_t kind) { return kind <= kBatchListSynchronise; }

// The seconds of a wait or shutdown row: the leading number after the first ':' of its name,
// or no_colon when there is none.
int TimedSeconds(std::string_view name, int no_colon) {
  // Only the first colon counts: for "a:5:9" the text read is "5:9", whose leading number is 5. A
  // negative reading is raised to 0 below.
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return no_colon;
  return std::max(0, ReadLeadingNumber(name.substr(colon + 1)).value);
}

std::string Num(long long value) { return std::to_string(value); }

}  // namespace

BatchRunner::BatchRunner(std::vector<BatchRow> rows, BatchRunnerParts parts)
    : rows_(std::move(rows)), parts_(parts), results_(rows_.size()) {}

// The stop comes first so the join does not wait out a whole run or wait. Join skips itself when
// this runs on the runner's own thread.
BatchRunner::~BatchRunner() {
  RequestStop();
  Join();
}

bool BatchRunner::Start(std::function<void()> finished) {
  if (running_.load()) return false;
  // The previous thread has finished but may still be joinable, so it is joined before thread_ is
  // replaced.
  Join();
  {
    std::lock_guard lock(mutex_);
    end_ = BatchEnd::kCompleted;
    rows_failed_ = 0;
    // Every row starts as kNotReached, so rows after a break keep that value.
    results_.assign(rows_.size(), BatchRowResult::kNotReached);
  }
  finished_ = std::move(finished);
  // A fresh source is needed because the old one may already have a stop requested.
  stop_ = std::stop_source();
  // This is set before the thread exists. If it were set after, a thread that finished at once and
  // stored false would be overwritten with true.
  running_ = true;
  try {
    // The thread gets its token now, so RequestStop through stop_ reaches it even before thread_
    // is assigned.
    thread_ = std::jthread([this, stop = stop_.get_token()] { Run(stop); });
  } catch (const std::system_error&) {
    running_ = false;
    return false;
  }
  return true;
}

void BatchRunner::RequestStop() { stop_.request_stop(); }

void BatchRunner::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool BatchRunner::Running() const { return running_.load(); }

BatchEnd BatchRunner::End() const {
  std::lock_guard lock(mutex_);
  return end_;
}

std::size_t BatchRunner::RowsFailed() const {
  std::lock_guard lock(mutex_);
  return rows_failed_;
}

std::vector<BatchRowResult> BatchRunner::RowResults() const {
  std::lock_guard lock(mutex_);
  return results_;
}

void BatchRunner::Run(std::stop_token stop) {
  BatchEnd end = BatchEnd::kCompleted;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (stop.stop_requested()) {
      end = BatchEnd::kStopped;
      break;
    }
    // A stop is checked before each row, so one that arrives between rows ends the batch as
    // kStopped before the next row starts.
    const BatchRowResult result = RunRow(i, stop);
    {
      std::lock_guard lock(mutex_);
      // Results are published after every row, so RowResults can be read while the batch still
      // runs. Only kRowsFailed adds to rows_failed_.
      results_[i] = result;
      if (result == BatchRowResult::kRowsFailed) ++rows_failed_;
    }
    if (result == BatchRowResult::kEndedEarly) {
      end = BatchEnd::kEndedEarly;
      break;
    }
    if (result == BatchRowResult::kStopped) {
      end = BatchEnd::kStopped;
      break;
    }
    // The pause between rows; nothing follows the last one.
    if (i + 1 < rows_.size() && !parts_.sleeper.SleepFor(parts_.pause, stop)) {
      end = BatchEnd::kStopped;
      break;
    }
  }
  {
    std::lock_guard lock(mutex_);
    // end_ is final before running_ drops, so a reader that sees Running false reads the final
    // value.
    end_ = end;
  }
  running_ = false;
  if (finished_) finished_();
}

BatchRowResult BatchRunner::RunRow(std::size_t index, std::stop_token stop) {
  const BatchRow& row = rows_[index];
  BatchFrontEnd& fe = parts_.front_end;
  // Any kind not named below and above 5 (6 to 9, above 15) stays kInvalid.
  Action action = Action::kInvalid;
  switch (row.kind) {
    case kBatchConnect:
    case kBatchDisconnect:
      action = Action::kDialUp;
      break;
    case kBatchFtpClose:
      // An FTP close row opens no settings file and starts a run of the current set.
      action = Action::kRun;
      break;
    case kBatchCsvOut:
      action = Action::kCsv;
      break;
    case kBatchShutdown:
    case kBatchWait:
      action = Action::kTimed;
      break;
    default:
      // Only run kinds open their settings file; a failed open ends the batch.
      if (IsRunKind(row.kind)) action = fe.OpenSettings(index, row) ? Action::kRun : Action::kEnd;
      break;
  }
  // For example, row 0 of kind 1 that opened logs "index=0, n2=1, flag=1", and an invalid kind
  // logs flag=-1.
  fe.LogEvent("index=" + Num(static_cast<long long>(index)) + ", n2=" + Num(row.kind) +
              ", flag=" + Num(static_cast<int>(action)));
  // kEnd (0) and kInvalid (-1) rows are logged but not selected.
  if (static_cast<int>(action) > 0) fe.SelectRow(index);
  // Checked after the settings open and before the step starts.
  if (stop.stop_requested()) return BatchRowResult::kStopped;

  switch (action) {
    case Action::kRun:
      return RunSettingsRow(index, stop);
    case Action::kCsv:
      return RunCsvRow(index);
    case Action::kDialUp:
      return RunDialRow(index, stop);
    case Action::kTimed:
      return RunTimedRow(index, stop);
    case Action::kEnd:
      return BatchRowResult::kEndedEarly;
    case Action::kInvalid:
      break;
  }
  // Only kInvalid gets here: a message is shown and the batch goes on.
  fe.ShowMessage(kInvalidKindText, "");
  return BatchRowResult::kFailed;
}

BatchRowResult BatchRunner::RunSettingsRow(std::size_t index, std::stop_token stop) {
  BatchFrontEnd& fe = parts_.front_end;
  // A null event means no run was started; the log shows it as handle 0.
  const std::shared_ptr<BatchRunEvent> event = fe.StartRun(index, rows_[index]);
  const std::string handle = event ? "1" : "0";
  const std::string row_text = "index=" + Num(static_cast<long long>(index));
  fe.LogEvent(row_text + ", flag=" + handle + " m_hThreadEvent=" + handle);
  // No current set (an FTP close before any settings row): nothing ran, the batch goes on.
  BatchRowResult result = BatchRowResult::kDone;
  if (event) {
    // This waits for as long as the run takes. An empty result means the stop came first.
    const std::optional<BatchRunOutcome> outcome = event->Wait(stop);
    if (!outcome) {
      result = BatchRowResult::kStopped;  // the run goes on, but is no longer waited for
    } else if (*outcome == BatchRunOutcome::kEndedEarly) {
      fe.ShowStatus(kBatchEndedEarlyText);
      result = BatchRowResult::kEndedEarly;
    } else {
      fe.ShowStatus(RowDoneText(index));
      if (*outcome == BatchRunOutcome::kRowsFailed) result = BatchRowResult::kRowsFailed;
    }
  }
  fe.LogEvent("2: " + row_text + ", flag=" + handle + " m_hThreadEvent=" + handle);
  return result;
}

BatchRowResult BatchRunner::RunCsvRow(std::size_t index) {
  BatchFrontEnd& fe = parts_.front_end;
  const bool written = fe.WriteCsv(index, rows_[index]);
  const std::string row_text = "index=" + Num(static_cast<long long>(index));
  const std::string flag = written ? "1" : "0";
  fe.LogEvent(row_text + ", flag=" + flag + " m_hThreadEvent=0");
  fe.LogEvent("2: " + row_text + ", flag=" + flag + " m_hThreadEvent=0");
  return written ? BatchRowResult::kDone : BatchRowResult::kFailed;
}

BatchRowResult BatchRunner::RunDialRow(std::size_t index, std::stop_token stop) {
  const BatchRow& row = rows_[index];
  BatchFrontEnd& fe = parts_.front_end;
  if (row.kind == kBatchConnect) {
    // A dial failure caused by the stop counts as stopped. Any other dial failure is reported and
    // ends the batch.
    if (parts_.dialer.Dial(row.name, row.confirm, fe, stop)) return BatchRowResult::kDone;
    if (stop.stop_requested()) return BatchRowResult::kStopped;
    fe.ShowMessage(kDialFailedText, "");
    return BatchRowResult::kEndedEarly;
  }
  // The dialer pauses after taking a line down, so that it is down before the next row.
  const bool hung_up = parts_.dialer.HangUp(row.confirm, fe);
  if (stop.stop_requested()) return BatchRowResult::kStopped;
  // A failed hang-up is only kFailed, so the batch goes on.
  return hung_up ? BatchRowResult::kDone : BatchRowResult::kFailed;
}

BatchRowResult BatchRunner::RunTimedRow(std::size_t index, std::stop_token stop) {
  const BatchRow& row = rows_[index];
  BatchFrontEnd& fe = parts_.front_end;
  if (row.kind == kBatchShutdown) {
    fe.ShowStatus(kShutdownStatus);
    // A shutdown name with no colon gives kDefaultShutdownSeconds; a wait name with no colon waits
    // 0 seconds.
    return Shutdown(TimedSeconds(row.name, kDefaultShutdownSeconds), stop);
  }
  fe.ShowStatus(kWaitStatus);
  const std::chrono::milliseconds wait = std::chrono::seconds(TimedSeconds(row.name, 0));
  return parts_.sleeper.SleepFor(wait, stop) ? BatchRowResult::kDone : BatchRowResult::kStopped;
}

BatchRowResult BatchRunner::Shutdown(int seconds, std::stop_token stop) {
  BatchFrontEnd& fe = parts_.front_end;
  // For 3 seconds the status shows 3, 2, 1, each for one second. With 0 or fewer seconds the
  // command runs at once.
  for (int left = seconds; left > 0; --left) {
    fe.ShowStatusLine(ShutdownCountdownText(left));
    if (!parts_.sleeper.SleepFor(1s, stop)) return BatchRowResult::kStopped;
  }
  fe.ShowStatus(kShutdownDescription);
  fe.LogEvent(kShutdownDescription);
  std::string error;
  // A stop during the command counts as stopped, not failed. An empty error gets a generic text.
  if (parts_.shutdown.Run(error, stop)) return BatchRowResult::kDone;
  if (stop.stop_requested()) return BatchRowResult::kStopped;
  if (error.empty()) error = "the shutdown command failed";
  fe.ShowStatus(error);
  // The failure is shown, but the row is only kFailed and the batch goes on.
  fe.ShowMessage(error, kKindTextShutdown);
  return BatchRowResult::kFailed;
}

}  // namespace kovalt
