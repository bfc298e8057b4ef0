// The batch runner driven through fakes of its front end, dialer and shutdown command, with
// its waits on a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/batch/batch_dialer.h"
#include "core/batch/batch_front_end.h"
#include "core/batch/batch_runner.h"
#include "core/batch/batch_runner_texts.h"
#include "core/batch/batch_sleeper.h"
#include "core/batch/batch_texts.h"
#include "core/batch/shutdown_command.h"
#include "core/batch/steady_sleeper.h"

namespace kovalt {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Records every call as one journal line ("open 0", "status: 1行完了", ...). Runs are started
// as the test says: by default their event is set at once with kDone.
class FakeFrontEnd : public BatchFrontEnd {
 public:
  // OpenSettings fails for a row whose path is listed here, before has_set_ is set; paths come
  // from Settings, e.g. "gone.kvt" becomes "/sets/gone.kvt".
  std::set<std::string> unopenable;  // settings paths that cannot be opened
  // Rows missing from this map finish with kDone.
  std::map<std::size_t, BatchRunOutcome> outcomes;  // outcome of the run of a row
  // Events of these rows are created unset, so the runner waits until the test sets them through
  // WaitForRun.
  std::set<std::size_t> held;  // rows whose run goes on until the test sets its event
  // Returned by every WriteCsv call.
  bool csv_ok = true;

  // The journal line is written before the check, so a failed open still shows as "open N".
  bool OpenSettings(std::size_t index, const BatchRow& row) override {
    Note("open " + std::to_string(index));
    if (unopenable.contains(row.path)) return false;
    std::lock_guard lock(mutex_);
    has_set_ = true;
    return true;
  }
  // Returns nullptr until some OpenSettings has succeeded, e.g. an event row placed before any
  // settings row; "start N" is journaled either way.
  std::shared_ptr<BatchRunEvent> StartRun(std::size_t index, const BatchRow& /*row*/) override {
    Note("start " + std::to_string(index));
    std::lock_guard lock(mutex_);
    if (!has_set_) return nullptr;
    auto event = std::make_shared<BatchRunEvent>();
    // Stored before notify_all so that a waiting WaitForRun finds the event under the same lock.
    events_[index] = event;
    if (!held.contains(index)) {
      const auto outcome = outcomes.find(index);
      // An event set here is already finished when the runner gets it, so the run ends without the
      // test's help.
      event->Set(outcome == outcomes.end() ? BatchRunOutcome::kDone : outcome->second);
    }
    cv_.notify_all();
    return event;
  }
  bool WriteCsv(std::size_t index, const BatchRow& row) override {
    Note("csv " + std::to_string(index) + " " + row.path + row.name);
    return csv_ok;
  }
  void SelectRow(std::size_t index) override { Note("select " + std::to_string(index)); }
  void ShowStatus(std::string_view text) override { Note("status: " + std::string(text)); }
  void ShowStatusLine(std::string_view text) override { Note("line: " + std::string(text)); }
  void ClearStatus() override { Note("clear"); }
  void ShowMessage(std::string_view text, std::string_view /*caption*/) override {
    Note("message: " + std::string(text));
  }
  // Always agrees, so no test covers a refused question.
  bool Ask(std::string_view text, std::string_view /*caption*/) override {
    Note("ask: " + std::string(text));
    return true;
  }
  void LogEvent(std::string_view text) override { Note("log: " + std::string(text)); }

  // Waits until the run of row index has started and returns its event.
  std::shared_ptr<BatchRunEvent> WaitForRun(std::size_t index) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return events_.contains(index); });
    return events_[index];
  }
  // Copies under the lock, because the runner thread may still be writing while the test reads.
  std::vector<std::string> Journal() const {
    std::lock_guard lock(mutex_);
    return journal_;
  }
  // The journal without the event log lines.
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const std::string& line : Journal()) {
      if (!line.starts_with("log: ")) steps.push_back(line);
    }
    return steps;
  }
  // Exact whole-line match against a snapshot of the journal.
  bool Has(std::string_view line) const {
    const std::vector<std::string> journal = Journal();
    return std::find(journal.begin(), journal.end(), line) != journal.end();
  }

 private:
  // Every override goes through here, so the journal keeps the order of the calls across threads.
  void Note(std::string line) {
    std::lock_guard lock(mutex_);
    journal_.push_back(std::move(line));
  }

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> journal_;
  std::map<std::size_t, std::shared_ptr<BatchRunEvent>> events_;
  // Set by the first successful open and never cleared, so later event rows also get a run event.
  bool has_set_ = false;
};

// Its calls vector has no lock; the tests read it only after Join.
class FakeDialer : public BatchDialer {
 public:
  bool dial_ok = true;
  bool hang_up_ok = true;
  std::vector<std::string> calls;

  bool Dial(std::string_view entry, int confirm, BatchFrontEnd& /*front_end*/,
            std::stop_token /*stop*/) override {
    // Records entry and confirm, e.g. "dial office vpn 1", so tests can check which confirm value
    // reached the dialer.
    calls.push_back("dial " + std::string(entry) + " " + std::to_string(confirm));
    return dial_ok;
  }
  bool HangUp(int confirm, BatchFrontEnd& /*front_end*/) override {
    calls.push_back("hang up " + std::to_string(confirm));
    return hang_up_ok;
  }
};

class FakeShutdown : public ShutdownCommand {
 public:
  std::string error;  // the command fails with it when not empty
  int runs = 0;

  std::function<void()> on_run;

  // When on_run requests a stop, the failure text is "stopped" instead of error. Without on_run
  // the result is just whether error is empty.
  bool Run(std::string& out_error, std::stop_token stop) override {
    ++runs;
    if (on_run) {
      on_run();
      if (stop.stop_requested()) {
        out_error = "stopped";
        return false;
      }
    }
    out_error = error;
    return error.empty();
  }
};

// A virtual clock: each sleep passes at once and is recorded. on_sleep may stop the runner.
class VirtualSleeper : public BatchSleeper {
 public:
  // Called on the runner thread after the sleep is recorded; a stop requested here ends this same
  // sleep.
  std::function<void(milliseconds)> on_sleep;

  // Returns false when a stop was requested, also one made by on_sleep during this call.
  bool SleepFor(milliseconds duration, std::stop_token stop) override {
    {
      std::lock_guard lock(mutex_);
      sleeps_.push_back(duration);
    }
    if (on_sleep) on_sleep(duration);
    return !stop.stop_requested();
  }
  std::vector<milliseconds> Sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<milliseconds> sleeps_;
};

// Settings rows carry a description, a "/sets/" path and confirm 0.
BatchRow Settings(std::uint16_t kind, std::string name) {
  return {"説明：" + name, name, kind, 0, "/sets/" + name, std::nullopt};
}
// Event rows use kDefinedProcessPath; confirm defaults to 0 and is what the dialer receives.
BatchRow Event(std::uint16_t kind, std::string name, std::uint16_t confirm = 0) {
  return {"", std::move(name), kind, confirm, std::string(kDefinedProcessPath), std::nullopt};
}

// The pause the runner sleeps between rows; tests expect one per boundary between two rows, none
// after the last.
constexpr milliseconds kPause{1000};

// The runner with its fakes; a fresh one for each case.
struct Bench {
  // The fakes are passed by reference, so they must outlive the runner; the field order below
  // keeps that.
  BatchRunner& Make(std::vector<BatchRow> rows) {
    runner = std::make_unique<BatchRunner>(
        std::move(rows), BatchRunnerParts{front_end, dialer, shutdown, sleeper, kPause});
    return *runner;
  }
  // Runs the rows to the end of the batch.
  BatchRunner& RunAll(std::vector<BatchRow> rows) {
    BatchRunner& started = Make(std::move(rows));
    EXPECT_TRUE(started.Start());
    started.Join();
    EXPECT_FALSE(started.Running());
    return started;
  }

  FakeFrontEnd front_end;
  FakeDialer dialer;
  FakeShutdown shutdown;
  VirtualSleeper sleeper;
  std::unique_ptr<BatchRunner> runner;  // last: it ends before the fakes it uses
};

TEST(BatchRunnerTest, TwoSynchroniseRowsRunOneAfterTheOtherHoweverLongTheFirstTakes) {
  Bench b;
  // Both runs are held so the test decides when each ends.
  b.front_end.held = {0, 1};
  BatchRunner& runner =
      b.Make({Settings(kBatchSynchronise, "a.kvt"), Settings(kBatchSynchronise, "b.kvt")});
  bool finished = false;
  ASSERT_TRUE(runner.Start([&] { finished = true; }));
  std::shared_ptr<BatchRunEvent> first = b.front_end.WaitForRun(0);
  // The first run goes on well past any time-out the runner might have: nothing moves.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(runner.Running());
  EXPECT_EQ(b.front_end.Steps(), (std::vector<std::string>{"open 0", "select 0", "start 0"}));
  // No pause yet: it is slept only after a row completes and before the next row opens.
  EXPECT_TRUE(b.sleeper.Sleeps().empty());

  first->Set(BatchRunOutcome::kDone);
  // Blocks until the runner, after the pause, has started row 1.
  b.front_end.WaitForRun(1)->Set(BatchRunOutcome::kDone);
  runner.Join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(runner.End(), BatchEnd::kCompleted);
  EXPECT_EQ(runner.RowsFailed(), 0u);
  EXPECT_EQ(b.front_end.Steps(),
            (std::vector<std::string>{"open 0", "select 0", "start 0", "status: 1行完了",
                                      "open 1", "select 1", "start 1", "status: 2行完了"}));
  // The pause comes between the rows, not after the last.
  EXPECT_EQ(b.sleeper.Sleeps(), std::vector<milliseconds>{kPause});
  const std::vector<std::string> journal = b.front_end.Journal();
  // The first seven journal lines cover row 0, log lines included.
  const std::vector<std::string> first_row(journal.begin(), journal.begin() + 7);
  EXPECT_EQ(first_row, (std::vector<std::string>{
                           "open 0", "log: index=0, n2=1, flag=1", "select 0", "start 0",
                           "log: index=0, flag=1 m_hThreadEvent=1", "status: 1行完了",
                           "log: 2: index=0, flag=1 m_hThreadEvent=1"}));
}

TEST(BatchRunnerTest, HowARunEndsDecidesWhetherTheBatchGoesOn) {
  struct Case {
    BatchRunOutcome outcome;
    BatchEnd end;
    std::size_t rows_failed;
    std::vector<BatchRowResult> results;
    const char* status;
  };
  // kRowsFailed counts a failed row but the batch goes on to row 1; kEndedEarly stops it, and row
  // 1 is never opened.
  const Case cases[] = {
      {BatchRunOutcome::kRowsFailed, BatchEnd::kCompleted, 1,
       {BatchRowResult::kRowsFailed, BatchRowResult::kDone}, "status: 1行完了"},
      {BatchRunOutcome::kEndedEarly, BatchEnd::kEndedEarly, 0,
       {BatchRowResult::kEndedEarly, BatchRowResult::kNotReached},
       "status: 一括実行を中止します "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Bench b;
    // Only row 0 is overridden; row 1 ends with kDone.
    b.front_end.outcomes = {{0, c.outcome}};
    BatchRunner& runner =
        b.RunAll({Settings(kBatchSynchronise, "a.kvt"), Settings(kBatchCompare, "b.kvt")});
    EXPECT_EQ(runner.End(), c.end);
    EXPECT_EQ(runner.RowsFailed(), c.rows_failed);
    EXPECT_EQ(runner.RowResults(), c.results);
    EXPECT_TRUE(b.front_end.Has(c.status));
    EXPECT_EQ(b.front_end.Has("open 1"), c.end == BatchEnd::kCompleted);
  }
}

// Only the open and one log line are journaled: no select, start, status or message.
TEST(BatchRunnerTest, ASettingsFileThatCannotBeOpenedEndsTheBatchWithoutAMessage) {
  Bench b;
  b.front_end.unopenable = {"/sets/gone.kvt"};
  BatchRunner& runner =
      b.RunAll({Settings(kBatchCompare, "gone.kvt"), Settings(kBatchCompare, "b.kvt")});
  EXPECT_EQ(runner.End(), BatchEnd::kEndedEarly);
  EXPECT_EQ(b.front_end.Journal(),
            (std::vector<std::string>{"open 0", "log: index=0, n2=0, flag=0"}));
  EXPECT_EQ(runner.RowResults(),
            (std::vector<BatchRowResult>{BatchRowResult::kEndedEarly,
                                         BatchRowResult::kNotReached}));
}

TEST(BatchRunnerTest, AnFtpCloseBeforeAnySettingsRowDoesNothingAndTheBatchGoesOn) {
  Bench b;
  // Row 0 is never opened and gets a null run event, yet the batch goes on; row 2 runs after a
  // settings row has opened.
  BatchRunner& runner = b.RunAll({Event(kBatchFtpClose, std::string(kFtpCloseName)),
                                  Settings(kBatchCompare, "a.kvt"),
                                  Event(kBatchFtpClose, std::string(kFtpCloseName))});
  EXPECT_EQ(runner.End(), BatchEnd::kCompleted);
  EXPECT_EQ(b.front_end.Steps(),
            (std::vector<std::string>{"select 0", "start 0", "open 1", "select 1", "start 1",
                                      "status: 2行完了", "select 2", "start 2",
                                      "status: 3行完了"}));
  // Row 0's run is logged with flag 0 because no event was returned.
  EXPECT_TRUE(b.front_end.Has("log: index=0, flag=0 m_hThreadEvent=0"));
}

TEST(BatchRunnerTest, TimedRowsSleepTheSecondsAfterTheColonAndThenThePause) {
  struct Case {
    BatchRow row;
    std::vector<milliseconds> sleeps;  // before the pause
    int shutdowns;
  };
  const milliseconds s{1000};
  // Worked cases: "WAIT_TIME: 2" sleeps 2000 ms once; "x" cannot be read and sleeps 0 ms; ":3秒"
  // counts down in three 1 s sleeps; a shutdown name without a colon gives ten; ":0秒" sleeps none.
  const Case cases[] = {
      {Event(kBatchWait, "WAIT_TIME: 2"), {2 * s}, 0},
      {Event(kBatchWait, "WAIT_TIME: x"), {0ms}, 0},
      {Event(kBatchShutdown, "終了までの時間:3秒"), {s, s, s}, 1},
      {Event(kBatchShutdown, "SHUTDOWN"), std::vector<milliseconds>(10, s), 1},
      {Event(kBatchShutdown, "終了までの時間:0秒"), {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.name);
    Bench b;
    BatchRunner& runner = b.RunAll({c.row, Settings(kBatchCompare, "a.kvt")});
    EXPECT_EQ(runner.End(), BatchEnd::kCompleted);
    std::vector<milliseconds> expected = c.sleeps;
    // The settings row after the timed one adds one pause.
    expected.push_back(kPause);
    EXPECT_EQ(b.sleeper.Sleeps(), expected);
    EXPECT_EQ(b.shutdown.runs, c.shutdowns);
    // The status label shows which kind of timed row ran.
    EXPECT_TRUE(b.front_end.Has(c.shutdowns ? "status: Shutdown " : "status: Wait "));
  }
}

TEST(BatchRunnerTest, AShutdownCountsDownOnTheStatusLineThenRunsTheCommand) {
  Bench b;
  b.RunAll({Event(kBatchShutdown, "終了までの時間:2秒")});
  // One line per remaining second, 2 then 1, no line for 0; a single row means no pause.
  EXPECT_EQ(b.front_end.Journal(),
            (std::vector<std::string>{
                "log: index=0, n2=14, flag=4", "select 0", "status: Shutdown ",
                "line: シャットダウンまで2秒", "line: シャットダウンまで1秒",
                "status: Kovaltからシャットダウン処理を行います",
                "log: Kovaltからシャットダウン処理を行います"}));
  EXPECT_EQ(b.shutdown.runs, 1);
}

TEST(BatchRunnerTest, AFailingShutdownCommandIsReportedAndTheBatchGoesOn) {
  Bench b;
  // The error text is shown both as status and as a message, row 0 is failed, and row 1 still
  // runs.
  b.shutdown.error = "systemctl: exit status 1";
  BatchRunner& runner =
      b.RunAll({Event(kBatchShutdown, "終了までの時間:0秒"), Settings(kBatchCompare, "a.kvt")});
  EXPECT_EQ(runner.End(), BatchEnd::kCompleted);
  EXPECT_TRUE(b.front_end.Has("status: systemctl: exit status 1"));
  EXPECT_TRUE(b.front_end.Has("message: systemctl: exit status 1"));
  EXPECT_EQ(runner.RowResults().front(), BatchRowResult::kFailed);
  EXPECT_TRUE(b.front_end.Has("status: 2行完了"));
}

TEST(BatchRunnerTest, StopDuringAWaitOrCountDownEndsTheBatchAndNoShutdownRuns) {
  for (const BatchRow& row :
       {Event(kBatchWait, "WAIT_TIME: 30"), Event(kBatchShutdown, "終了までの時間:5秒")}) {
    SCOPED_TRACE(row.name);
    Bench b;
    int sleeps = 0;
    // A wait is stopped on its first sleep; a shutdown countdown on its second, one second in.
    b.sleeper.on_sleep = [&](milliseconds) {
      // b.runner is set by Make before Start, so the callback can reach it.
      if (++sleeps == 2 || row.kind == kBatchWait) b.runner->RequestStop();
    };
    BatchRunner& runner = b.RunAll({row, Settings(kBatchCompare, "a.kvt")});
    EXPECT_EQ(runner.End(), BatchEnd::kStopped);
    EXPECT_EQ(runner.RowResults(),
              (std::vector<BatchRowResult>{BatchRowResult::kStopped,
                                           BatchRowResult::kNotReached}));
    EXPECT_FALSE(b.front_end.Has("open 1"));
    EXPECT_EQ(b.shutdown.runs, 0);
  }
}

// A shutdown command stopped while it runs is the user's stop, not a failed command.
TEST(BatchRunnerTest, StopDuringTheShutdownCommandStopsTheBatch) {
  Bench b;
  // The fake then returns "stopped"; the runner must take this as a stop and show no message.
  b.shutdown.on_run = [&] { b.runner->RequestStop(); };
  BatchRunner& runner =
      b.RunAll({Event(kBatchShutdown, "終了までの時間:0秒"), Settings(kBatchCompare, "a.kvt")});
  EXPECT_EQ(runner.End(), BatchEnd::kStopped);
  EXPECT_EQ(runner.RowResults().front(), BatchRowResult::kStopped);
  EXPECT_FALSE(b.front_end.Has("message: stopped"));
}

TEST(BatchRunnerTest, StopEndsTheWaitForARunThatGoesOn) {
  Bench b;
  // Row 0's run never ends on its own, so only the stop can end the wait.
  b.front_end.held = {0};
  BatchRunner& runner =
      b.Make({Settings(kBatchSynchronise, "a.kvt"), Settings(kBatchCompare, "b.kvt")});
  ASSERT_TRUE(runner.Start());
  std::shared_ptr<BatchRunEvent> event = b.front_end.WaitForRun(0);
  runner.RequestStop();
  runner.Join();
  EXPECT_EQ(runner.End(), BatchEnd::kStopped);
  // The event stays unset: stopping does not give the run an outcome.
  EXPECT_FALSE(event->Outcome().has_value());
  EXPECT_FALSE(b.front_end.Has("open 1"));
  EXPECT_FALSE(b.front_end.Has("status: 1行完了"));
}

TEST(BatchRunnerTest, AFailedDialEndsTheBatch) {
  Bench b;
  b.dialer.dial_ok = false;
  // The dial fails, so the message is shown, the batch ends early and no hang-up is tried.
  BatchRunner& runner =
      b.RunAll({Event(kBatchConnect, "office vpn", 1), Settings(kBatchCompare, "a.kvt")});
  EXPECT_EQ(runner.End(), BatchEnd::kEndedEarly);
  EXPECT_TRUE(b.front_end.Has("message: Connect Modem/VPN Error!"));
  EXPECT_FALSE(b.front_end.Has("open 1"));
  EXPECT_EQ(b.dialer.calls, std::vector<std::string>{"dial office vpn 1"});
}

TEST(BatchRunnerTest, ADialledLineIsHungUpWithTheRowsConfirm) {
  Bench b;
  // The connect row has confirm 0 and the disconnect row 1; the hang-up uses the latter. Three
  // rows give two pauses.
  BatchRunner& runner =
      b.RunAll({Event(kBatchConnect, "office vpn"), Settings(kBatchCompare, "a.kvt"),
                Event(kBatchDisconnect, std::string(kDisconnectName), 1)});
  EXPECT_EQ(runner.End(), BatchEnd::kCompleted);
  EXPECT_EQ(b.dialer.calls, (std::vector<std::string>{"dial office vpn 0", "hang up 1"}));
  EXPECT_EQ(b.sleeper.Sleeps(), (std::vector<milliseconds>{kPause, kPause}));
  EXPECT_EQ(runner.RowResults().back(), BatchRowResult::kDone);
}

// A line that could not be taken down is a failed row, not a done one; the batch goes on.
TEST(BatchRunnerTest, AHangUpThatFailsIsAFailedRow) {
  Bench b;
  // The dial succeeds but the hang-up fails: row 1 is failed, while rows 0 and 2 are done.
  b.dialer.hang_up_ok = false;
  BatchRunner& runner =
      b.RunAll({Event(kBatchConnect, "office vpn"),
                Event(kBatchDisconnect, std::string(kDisconnectName)),
                Settings(kBatchCompare, "a.kvt")});
  EXPECT_EQ(runner.End(), BatchEnd::kCompleted);
  EXPECT_EQ(runner.RowResults(),
            (std::vector<BatchRowResult>{BatchRowResult::kDone, BatchRowResult::kFailed,
                                         BatchRowResult::kDone}));
}

TEST(BatchRunnerTest, CsvRowsAndUnknownKindsLetTheBatchGoOn) {
  Bench b;
  b.front_end.csv_ok = false;
  // The CSV row writes to path plus name, "/out/data.csv"; with csv_ok false it fails. Kind 7 is
  // unknown, so it fails with a message and is never opened.
  BatchRunner& runner = b.RunAll({Settings(kBatchCompare, "data.kvt"),
                                  {"", "data.csv", kBatchCsvOut, 0, "/out/", {}},
                                  {"", "x", 7, 0, "/sets/x.kvt", {}},
                                  Settings(kBatchCompare, "b.kvt")});
  EXPECT_EQ(runner.End(), BatchEnd::kCompleted);
  EXPECT_EQ(runner.RowResults(),
            (std::vector<BatchRowResult>{BatchRowResult::kDone, BatchRowResult::kFailed,
                                         BatchRowResult::kFailed, BatchRowResult::kDone}));
  EXPECT_TRUE(b.front_end.Has("csv 1 /out/data.csv"));
  EXPECT_TRUE(b.front_end.Has("log: index=1, flag=0 m_hThreadEvent=0"));
  EXPECT_TRUE(b.front_end.Has("message: MultiSet:n2-value invalid"));
  EXPECT_FALSE(b.front_end.Has("open 2"));
}

// SteadySleeper uses the real clock: a 50 ms sleep lasts at least that long, and an hour's sleep
// ends soon after a stop about 50 ms in.
TEST(SteadySleeperTest, SleepsTheTimeOrEndsAtOnceOnStop) {
  SteadySleeper sleeper;
  std::stop_source source;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(sleeper.SleepFor(50ms, source.get_token()));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

  // The jthread is joined when the test scope ends.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(50ms);
    source.request_stop();
  });
  const auto stop_start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sleeper.SleepFor(std::chrono::hours(1), source.get_token()));
  // A loose bound; only a sleep that ignored the stop would get near it.
  EXPECT_LT(std::chrono::steady_clock::now() - stop_start, 30s);
}

}  // namespace
}  // namespace kovalt
