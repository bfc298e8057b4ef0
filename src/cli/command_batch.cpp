// batch: the rows of a batch file, one after the other, by the same runner as the desktop
// program's batch dialog.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/batch_front_end.h"
#include "cli/batch_parts.h"
#include "cli/cli_environment.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/json_writer.h"
#include "cli/result_json.h"
#include "core/batch/batch_reader.h"
#include "core/batch/batch_runner.h"
#include "core/batch/steady_sleeper.h"
#include "core/param/run_flags.h"

namespace kovalt::cli {
namespace {

// The main thread sleeps this long between checks of the stop flag and for a second interrupt, so
// an interrupt is acted on within about 50 ms.
constexpr auto kInterruptPoll = std::chrono::milliseconds(50);
// Handed to the runner, together with the sleeper, as the pause between rows.
constexpr std::chrono::milliseconds kPauseBetweenRows{1000};

// Gives the JSON "end" value; the "?" after the switch is reached only by a value outside the
// enumerators.
std::string_view EndName(BatchEnd end) {
  switch (end) {
    case BatchEnd::kCompleted:
      return "completed";
    case BatchEnd::kEndedEarly:
      return "ended_early";
    case BatchEnd::kStopped:
      return "stopped";
  }
  return "?";
}

// Gives the JSON "outcome" of a row, in the same way as EndName.
std::string_view ResultName(BatchRowResult result) {
  switch (result) {
    case BatchRowResult::kNotReached:
      return "not_reached";
    case BatchRowResult::kDone:
      return "done";
    case BatchRowResult::kRowsFailed:
      return "rows_failed";
    case BatchRowResult::kFailed:
      return "failed";
    case BatchRowResult::kEndedEarly:
      return "ended_early";
    case BatchRowResult::kStopped:
      return "stopped";
  }
  return "?";
}

// Compares kind numbers, so every kind at or below kBatchListSynchronise counts as a run row and
// gets a "list" entry.
bool IsRunRow(const BatchRow& row) { return row.kind <= kBatchListSynchronise; }

// Writes one object per batch row. A row beyond the results is reported as not_reached, and a run
// row with no list recorded by the front end under its index gets "list": null.
void WriteBatchJson(std::ostream& out, const std::string& path, const std::vector<BatchRow>& rows,
                    BatchEnd end, const std::vector<BatchRowResult>& results,
                    const std::map<std::size_t, BatchRowList>& lists) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("batch").String(path);
  json.Key("end").String(EndName(end));
  json.Key("rows").BeginArray();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BatchRow& row = rows[i];
    json.NextOnNewLine().BeginObject();
    json.Key("kind").Int(row.kind);
    json.Key("name").String(row.name);
    json.Key("outcome").String(ResultName(i < results.size() ? results[i]
                                                             : BatchRowResult::kNotReached));
    if (IsRunRow(row)) {
      json.Key("list");
      const auto list = lists.find(i);
      if (list == lists.end()) {
        json.Null();
      } else {
        // Every saved row is shown, in order: a list of 3 rows gives the indices 0, 1, 2.
        std::vector<std::size_t> shown(list->second.rows.size());
        for (std::size_t n = 0; n < shown.size(); ++n) shown[n] = n;
        WriteListJson(json, list->second.folders, list->second.list_kind, list->second.rows,
                      shown);
      }
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.EndLine();
}

// Interrupted or not completed gives kExitNotRun even if rows failed. Otherwise a single
// kRowsFailed or kFailed row gives kExitRowsFailed, and only when neither appears is the result
// kExitDone.
int BatchExitStatus(const BatchRunner& runner, bool interrupted) {
  if (interrupted || runner.End() != BatchEnd::kCompleted) return kExitNotRun;
  for (const BatchRowResult result : runner.RowResults()) {
    if (result == BatchRowResult::kRowsFailed || result == BatchRowResult::kFailed) {
      return kExitRowsFailed;
    }
  }
  return kExitDone;
}

}  // namespace

int BatchCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
  // Held until the output is written, as for the run commands.
  InterruptGuard interrupts(InterruptedCalls::kRestart);
  const CliEnvironment env = LoadEnvironment();
  Batch batch;
  // A batch file that cannot be loaded ends the command before anything runs, with the usage
  // status.
  if (auto error = LoadBatchFile(*o.batch_file, batch)) {
    err << "kovalt-cli: " << *error << '\n';
    return kExitUsage;
  }

  FrontEndMode mode;
  mode.terminal = ::isatty(STDIN_FILENO) == 1;
  mode.assume_yes = o.yes;
  // mode.terminal follows standard input and mode.progress follows standard error, each checked on
  // its own.
  mode.progress = ::isatty(STDERR_FILENO) == 1;
  CliBatchFrontEnd front_end(batch.rows, env, mode, !o.json, out, err);
  const std::unique_ptr<BatchDialer> dialer = MakeBatchDialer();
  const std::unique_ptr<ShutdownCommand> shutdown = MakeShutdownCommand(env);
  SteadySleeper sleeper;
  BatchRunner runner(batch.rows, {front_end, *dialer, *shutdown, sleeper, kPauseBetweenRows});

  bool interrupted = false;
  {
    // While the batch runs, an interrupt ends a question on the terminal.
    InterruptGuard during_batch(InterruptedCalls::kEnd);
    // If the runner cannot start, nothing is written to out.
    if (!runner.Start()) {
      err << "kovalt-cli: system error occurred.\n";
      return kExitNotRun;
    }
    // Started first, so that the runner and the runs it starts take the interrupts; this
    // thread only watches the stop flag they count in.
    InterruptsToOtherThreads mask;
    while (runner.Running()) {
      std::this_thread::sleep_for(kInterruptPoll);
      // Only the first interrupt asks the runner to stop; the interrupted flag keeps later passes
      // from asking again.
      if (g_bStop.load() != 0 && !interrupted) {
        interrupted = true;
        runner.RequestStop();
      }
      if (SecondInterrupt()) {
        err << "kovalt-cli: stopped at once (second interrupt)\n" << std::flush;
        // _Exit ends the process without unwinding or flushing streams, which is why err is
        // flushed on the line before.
        std::_Exit(kExitNotRun);
      }
    }
    // Join is called once the runner reports it is no longer running, and before End and
    // RowResults are read below.
    runner.Join();
  }
  err.clear();  // an interrupt may have cut a status line short

  // The JSON goes to out before the summary lines go to err.
  if (o.json) {
    WriteBatchJson(out, *o.batch_file, batch.rows, runner.End(), runner.RowResults(),
                   front_end.Lists());
    out << std::flush;
  }
  switch (runner.End()) {
    case BatchEnd::kCompleted: {
      if (runner.RowsFailed() > 0) {
        err << "kovalt-cli: the runs of " << runner.RowsFailed()
            << " settings rows had rows that failed or were skipped\n";
      }
      // RowsFailed counts settings rows whose runs had failed rows; this count is of batch rows
      // whose own outcome is kFailed, and the two are reported separately.
      const std::vector<BatchRowResult> results = runner.RowResults();
      const auto failed = std::count(results.begin(), results.end(), BatchRowResult::kFailed);
      if (failed > 0) err << "kovalt-cli: " << failed << " batch rows failed\n";
      break;
    }
    case BatchEnd::kEndedEarly:
      err << "kovalt-cli: the batch ended early\n";
      break;
    case BatchEnd::kStopped:
      err << "kovalt-cli: the batch was stopped\n";
      break;
  }
  return BatchExitStatus(runner, interrupted);
}

}  // namespace kovalt::cli
